// SPDX-License-Identifier: BSD-3-Clause
// The sampler's fast arithmetic: rounding equal to std::round bit for bit,
// and the fast decimal logarithm and power within the error TankResponse/
// FastMath.h gives them against the C library's, over the ranges the sampler
// uses them in.

#include <TankResponse/FastMath.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

namespace fm = TabulatedTankSimulatorNS::FastMath;

bool
SameBits(const double a, const double b)
{
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(FastMath, RoundHalfAwayIsStdRoundBitForBit)
{
  const double cases[] = {0.,
                          -0.,
                          0.3,
                          -0.3,
                          0.5,
                          -0.5,
                          0.49999999999999994,
                          -0.49999999999999994,
                          1.5,
                          2.5,
                          -2.5,
                          10.499999999999998,
                          10.5,
                          4503599627370495.5,
                          4503599627370497.,
                          -4503599627370497.,
                          1e300,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
  for (const double x : cases)
    EXPECT_TRUE(SameBits(fm::RoundHalfAway(x), std::round(x))) << x;
  EXPECT_TRUE(std::isnan(fm::RoundHalfAway(std::numeric_limits<double>::quiet_NaN())));
  std::mt19937_64 engine(1);
  std::uniform_real_distribution<double> u(-3000, 3000);
  for (int k = 0; k < 100000; ++k) {
    const double x = u(engine);
    ASSERT_TRUE(SameBits(fm::RoundHalfAway(x), std::round(x))) << x;
  }
}

TEST(FastMath, DecimalLogarithmOnKnownValues)
{
  const fm::DecimalPowers& powers = fm::DecimalPowers::GetInstance();
  EXPECT_NEAR(powers.Log10(1), 0, 1e-17);
  for (const double x : {10., 1000., 1e-5, 2., 0.5, 164.6, 1e300, std::numeric_limits<double>::min()})
    EXPECT_NEAR(powers.Log10(x), std::log10(x), 1e-14) << x;
}

TEST(FastMath, PowerOfTenOnKnownValues)
{
  const fm::DecimalPowers& powers = fm::DecimalPowers::GetInstance();
  EXPECT_EQ(powers.Exp10(0), 1);
  for (const double y : {1., 2., -3., 0.5, 2.2164, -299.5, 299.5})
    EXPECT_NEAR(powers.Exp10(y) / std::pow(10., y), 1, 1e-13) << y;
}

// FastMath.h's bound with a factor of ten to spare, over every exponent of
// the logarithm's domain and the power's whole range.
TEST(FastMath, ErrorsStayTenTimesBelowTheBound)
{
  const fm::DecimalPowers& powers = fm::DecimalPowers::GetInstance();
  std::mt19937_64 engine(2);
  std::uniform_real_distribution<double> u(0, 1);
  double logError = 0, powerError = 0;
  for (int k = 0; k < 1000000; ++k) {
    const double x = std::ldexp(1 + u(engine), static_cast<int>(-1022 + 2045 * u(engine)));
    logError = std::max(logError, std::fabs(powers.Log10(x) - std::log10(x)));
    const double y = -299.9 + 599.8 * u(engine);
    powerError = std::max(powerError, std::fabs(powers.Exp10(y) / std::pow(10., y) - 1));
  }
  EXPECT_LT(logError, fm::kErrorBound / 10);
  EXPECT_LT(powerError, fm::kErrorBound / 10);
}

}  // namespace
