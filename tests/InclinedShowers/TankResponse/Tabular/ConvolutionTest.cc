// SPDX-License-Identifier: BSD-3-Clause
// Every version of the tabular model's convolution that this CPU runs gives
// the plain sums bit for bit: tiles that end inside the output, inputs
// shorter than a tile, zeros at the ends and inside, and products below
// the normal range.

#include <InclinedShowers/TankResponse/Tabular/Convolution.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using TabularTankResponseNS::Convolver;
using TabularTankResponseNS::EConvolutionKernel;

// The sums term by term in index order: for each output, j rising from 0.
std::vector<double>
PlainConvolution(const std::vector<double>& p, const std::vector<double>& h)
{
  std::vector<double> out(p.size() + h.size() - 1);
  for (std::size_t i = 0; i < out.size(); ++i) {
    double sum = 0;
    for (std::size_t j = 0; j < p.size(); ++j)
      if (i >= j && i - j < h.size())
        sum += p[j] * h[i - j];
    out[i] = sum;
  }
  return out;
}

struct Case {
  std::string fName;
  std::size_t fNP;
  std::size_t fNH;
  std::size_t fLeadingZeros;   // of both inputs
  std::size_t fTrailingZeros;  // of both inputs
  double fScale;               // of the values, to reach subnormal products
};

std::vector<Case>
Cases()
{
  return {
      {"OneByOne", 1, 1, 0, 0, 1},
      {"ShorterThanAVectorOfEitherKind", 3, 2, 0, 0, 1},
      {"ShorterThanATile", 17, 9, 0, 0, 1},
      {"OneOutputPastTheWidestTile", 40, 26, 0, 0, 1},
      {"ManyTilesEndingInsideOne", 1003, 211, 0, 0, 1},
      {"LongerKernelThanSignal", 31, 400, 0, 0, 1},
      {"ZerosAtBothEnds", 300, 120, 17, 23, 1},
      {"AllButOneZero", 64, 64, 63, 0, 1},
      {"SubnormalProducts", 200, 90, 0, 0, 1e-160},
  };
}

std::vector<double>
Values(std::mt19937_64& engine, const Case& c, const std::size_t n)
{
  std::uniform_real_distribution<double> uniform(0, 1);
  std::vector<double> v(n);
  for (std::size_t k = 0; k < n; ++k) {
    const bool zero = k < c.fLeadingZeros || k + c.fTrailingZeros >= n || uniform(engine) < 0.05;
    v[k] = zero ? 0 : c.fScale * std::exp(-20 * uniform(engine));
  }
  return v;
}

class ConvolutionKernels : public ::testing::TestWithParam<Case> {};

TEST_P(ConvolutionKernels, GiveThePlainSumsBitForBit)
{
  const Case& c = GetParam();
  std::mt19937_64 engine(c.fNP * 31 + c.fNH);
  const std::vector<double> p = Values(engine, c, c.fNP);
  const std::vector<double> h = Values(engine, c, c.fNH);
  const std::vector<double> plain = PlainConvolution(p, h);
  for (const EConvolutionKernel kernel :
       {EConvolutionKernel::eBaseline, EConvolutionKernel::eAVX2, EConvolutionKernel::eAVX512}) {
    if (!TabularTankResponseNS::IsSupported(kernel))
      continue;
    Convolver convolver(kernel);
    // Twice, so that the second call runs on buffers the first one left.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<double> out(plain.size(), -1.);
      convolver.Convolve(p.data(), p.size(), h.data(), h.size(), out.data());
      EXPECT_EQ(std::memcmp(out.data(), plain.data(), out.size() * sizeof(double)), 0)
          << TabularTankResponseNS::KernelName(kernel) << " pass " << pass;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TabularTankResponse, ConvolutionKernels, ::testing::ValuesIn(Cases()),
                         [](const auto& testCase) { return testCase.param.fName; });

TEST(TabularTankResponse, AllZeroInputGivesZeros)
{
  const std::vector<double> p(50, 0.);
  const std::vector<double> h(20, 1.);
  std::vector<double> out(69, -1.);
  Convolver().Convolve(p.data(), p.size(), h.data(), h.size(), out.data());
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const double x) { return x == 0 && !std::signbit(x); }));
}

TEST(TabularTankResponse, DefaultKernelIsTheFastestSupported)
{
  const EConvolutionKernel kernel = TabularTankResponseNS::DefaultKernel();
  EXPECT_TRUE(TabularTankResponseNS::IsSupported(kernel));
  if (std::getenv("ORVANE_TABULAR_KERNEL"))
    return;
  for (const EConvolutionKernel faster : {EConvolutionKernel::eAVX2, EConvolutionKernel::eAVX512}) {
    if (static_cast<int>(faster) > static_cast<int>(kernel)) {
      EXPECT_FALSE(TabularTankResponseNS::IsSupported(faster)) << TabularTankResponseNS::KernelName(faster);
    }
  }
}

}  // namespace
