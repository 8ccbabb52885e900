// SPDX-License-Identifier: BSD-3-Clause
// Statistical helpers against known values.

#include <utl/MathFunctions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

TEST(MathFunctions, LogGammaMatchesFactorialsAndHalfIntegers)
{
  EXPECT_EQ(utl::LogGamma(1), 0);
  EXPECT_EQ(utl::LogGamma(2), 0);
  // Gamma(11) is 10! = 3628800.
  EXPECT_NEAR(utl::LogGamma(11), std::log(3628800.), 1e-13);
  EXPECT_NEAR(utl::LogGamma(0.5), 0.5 * std::log(utl::kSqrt2Pi * utl::kSqrt2Pi / 2), 1e-15);  // ln √π
  EXPECT_NEAR(utl::LogGamma(1001), 5912.128178488163, 1e-9);                                  // ln 1000!
  EXPECT_FALSE(std::isfinite(utl::LogGamma(0)));  // a pole, reported without a throw
}

TEST(MathFunctions, LogGammaIsSafeFromManyThreads)
{
  std::vector<std::thread> threads;
  std::vector<double> sums(8, 0);
  for (std::size_t t = 0; t < sums.size(); ++t)
    threads.emplace_back([&sums, t] {
      // The arguments run over -0.5, -1.5, ..., -6.5, halfway between the poles at the integers.
      // Every thread adds the same values in the same order to its own element, so the sums must
      // agree to the last bit.
      for (int i = 1; i < 20000; ++i)
        sums[t] += utl::LogGamma(-0.5 - i % 7);  // negative arguments set a sign in glibc's lgamma
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const double sum : sums)
    EXPECT_EQ(sum, sums.front());
}

TEST(MathFunctions, PoissonWeights)
{
  EXPECT_NEAR(utl::PoissonPDF(3, 2.5), std::exp(-2.5) * 2.5 * 2.5 * 2.5 / 6, 1e-16);
  EXPECT_NEAR(utl::PoissonPDF(0, 4), std::exp(-4.), 1e-18);
  EXPECT_EQ(utl::LogPoissonPDF(0, 0), 0);  // P(0; 0) = 1, its limit
  EXPECT_EQ(utl::PoissonPDF(5, 0), 0);
  double total = 0;
  // With a mean of 37.2 the weight beyond k = 199 is far below the tolerance, so the cut sum still
  // gives 1.
  for (unsigned long k = 0; k < 200; ++k)
    total += utl::PoissonPDF(k, 37.2);
  EXPECT_NEAR(total, 1, 1e-13);
}

TEST(MathFunctions, NormalDensityAndDistribution)
{
  EXPECT_DOUBLE_EQ(utl::NormalPDF(0), 1 / utl::kSqrt2Pi);
  EXPECT_DOUBLE_EQ(utl::NormalPDF(1), 0.24197072451914337);
  // The second argument is the width: 3 / 2 = 1.5 widths from zero, and the density is divided by
  // the same 2.
  EXPECT_DOUBLE_EQ(utl::NormalPDF(3, 2), utl::NormalPDF(1.5) / 2);
  // With three arguments the mean comes second and the width third: (5 - 2) / 2 = 1.5 again.
  EXPECT_DOUBLE_EQ(utl::NormalPDF(5, 2, 2), utl::NormalPDF(1.5) / 2);
  EXPECT_EQ(utl::NormalCDF(0, 1), 0.5);
  EXPECT_DOUBLE_EQ(utl::NormalCDF(1.96, 1), 0.9750021048517795);
  EXPECT_DOUBLE_EQ(utl::NormalCDF(-3, 0, 1), 0.0013498980316300957);
  // The ratio tests the relative error; a plain difference would pass even for a result of 0.
  EXPECT_NEAR(utl::NormalCDF(-10, 1) / 7.619853024160527e-24, 1, 1e-14);  // the far tail keeps its digits
}

}  // namespace
