// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/LogScaleSearch.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// With a minus sign this is the log of a vanishing likelihood, which a search has to pass over;
// with a plus sign it is a value no fit can use, which has to be reported.
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FindMaximumOnLogScale, FindsKnownMaximaTo1e6Relative)
{
  struct Case {
    const char* fName;
    // A plain function pointer, so the functions in the table must be lambdas without captures.
    double (*fF)(double);
    double fExpected;
  };
  const Case cases[] = {
      {"parabola in ln x at 2", [](double x) { return -std::pow(std::log(x / 2), 2); }, 2},
      {"x^3 e^(-1.5 x) at 2", [](double x) { return 3 * std::log(x) - 1.5 * x; }, 2},
      {"parabola near the upper end", [](double x) { return -std::pow(std::log(x / 987.), 2); }, 987},
      {"parabola near the lower end", [](double x) { return -std::pow(std::log(x / 0.0011), 2); }, 0.0011},
      // Finite only within 0.2 of ln 0.37: finer than the bracketing scan
      // steps, the shape of a likelihood whose densities underflow.
      {"narrow peak amid -inf",
       [](double x) { return std::fabs(std::log(x / 0.37)) < 0.2 ? -1e4 * std::pow(std::log(x / 0.37), 2) : -kInf; },
       0.37},
      // Finite only within 0.01 of ln 135, between two scan points: a
      // likelihood of stations with thousands of muons each.
      {"narrower peak between the scan points",
       [](double x) { return std::fabs(std::log(x / 135)) < 0.01 ? -1e6 * std::pow(std::log(x / 135), 2) : -kInf; },
       135},
  };
  for (const Case& c : cases) {
    const tls::LogScaleMaximum m = tls::FindMaximumOnLogScale(c.fF, 1e-3, 1e3);
    EXPECT_TRUE(m.fConverged) << c.fName;
    EXPECT_FALSE(m.fSawInfinity) << c.fName;
    // The expected places span six decades, so the tolerance is on the ratio: 1e-6 allows about
    // 1e-9 at 0.0011 but 1e-3 at 987.
    EXPECT_NEAR(m.fX / c.fExpected, 1, 1e-6) << c.fName;
    EXPECT_DOUBLE_EQ(m.fValue, c.fF(m.fX)) << c.fName;
  }
}

TEST(FindMaximumOnLogScale, AMonotonicFunctionEndsAtTheBound)
{
  // −x is largest at the smallest x allowed, so the search has to run into the lower bound, 1e-3;
  // the rising function does the same at 1e3.
  const tls::LogScaleMaximum falling = tls::FindMaximumOnLogScale([](double x) { return -x; }, 1e-3, 1e3);
  EXPECT_NEAR(falling.fX / 1e-3, 1, 1e-6);
  const tls::LogScaleMaximum rising = tls::FindMaximumOnLogScale([](double x) { return x; }, 1e-3, 1e3);
  EXPECT_NEAR(rising.fX / 1e3, 1, 1e-6);
}

TEST(FindMaximumOnLogScale, NotANumberIsExcludedAndInfinityReported)
{
  // With no usable x at all, the value −inf is how a caller learns that there is no maximum.
  EXPECT_EQ(tls::FindMaximumOnLogScale([](double) { return -kInf; }, 1e-3, 1e3).fValue, -kInf);
  EXPECT_EQ(tls::FindMaximumOnLogScale([](double) { return std::nan(""); }, 1e-3, 1e3).fValue, -kInf);
  // NaN below 0.05, where a tabulated density may round below 0.
  const tls::LogScaleMaximum m = tls::FindMaximumOnLogScale(
      [](double x) { return x < 0.05 ? std::nan("") : -std::pow(std::log(x / 0.06), 2); }, 1e-3, 1e3);
  // The peak lies only ln(0.06/0.05) = 0.18 above the edge of the NaN region, so NaN has to rank
  // below every number rather than upset the comparisons.
  EXPECT_NEAR(m.fX / 0.06, 1, 1e-6);
  EXPECT_FALSE(m.fSawInfinity);
  EXPECT_TRUE(tls::FindMaximumOnLogScale([](double x) { return x > 10 ? kInf : -x; }, 1e-3, 1e3).fSawInfinity);
}

TEST(FindLevelCrossingOnLogScale, FindsBothCrossingsOfAKnownFunction)
{
  // −(ln x)² equals −0.25 at ln x = ±0.5, that is at x = 0.607 and 1.649. The search starts at the
  // third argument, where f is above the level, and heads for the fourth, which may lie on either
  // side.
  const auto f = [](double x) { return -std::pow(std::log(x), 2); };
  EXPECT_NEAR(tls::FindLevelCrossingOnLogScale(f, -0.25, 1, 1e-3) / std::exp(-0.5), 1, 1e-10);
  EXPECT_NEAR(tls::FindLevelCrossingOnLogScale(f, -0.25, 1, 1e3) / std::exp(0.5), 1, 1e-10);
}

TEST(FindLevelCrossingOnLogScale, CopesWithMinusInfinityBeyondTheCrossing)
{
  // The crossing is at x = 1, but from 3 on there is no finite value to interpolate with.
  const auto f = [](double x) { return x < 3 ? 1 - x : -kInf; };
  EXPECT_NEAR(tls::FindLevelCrossingOnLogScale(f, 0, 0.5, 1e3), 1, 1e-10);
}

TEST(FindLevelCrossingOnLogScale, NotANumberBeyondTheCrossingIsExcluded)
{
  // −x reaches −5 at x = 5; the NaN from 8 on has to count as below the level.
  EXPECT_NEAR(tls::FindLevelCrossingOnLogScale([](double x) { return x > 8 ? std::nan("") : -x; }, -5, 1, 1e3), 5,
              5e-10);
}

TEST(FindLevelCrossingOnLogScale, GivesNaNWithoutACrossingOrForAnInfiniteFunction)
{
  // A constant 0 never comes down to −0.5 before the bound.
  EXPECT_TRUE(std::isnan(tls::FindLevelCrossingOnLogScale([](double) { return 0.; }, -0.5, 1, 1e3)));
  // −x does cross −5 at x = 5, yet the +inf beyond 500 has to turn the answer into NaN.
  EXPECT_TRUE(std::isnan(tls::FindLevelCrossingOnLogScale([](double x) { return x > 500 ? kInf : -x; }, -5, 1, 1e3)));
}

}  // namespace
