// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/RandomStream.h>

#include "ReconstructionTestSupport.h"

#include <utl/Units.h>

#include <boost/math/distributions/poisson.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

TEST(RandomStream, IsTheStandardsMersenneTwister)
{
  // The C++ standard fixes the 10000th output of std::mt19937_64 seeded with
  // its default 5489 at 9981545732273789042.
  tls::RandomStream stream(5489);
  for (int i = 1; i < 10000; ++i)
    stream.Uniform();
  EXPECT_EQ(stream.Uniform(), ((9981545732273789042ULL >> 11) + 0.5) * 0x1p-53);
}

TEST(PoissonQuantile, InvertsTheDistributionFunctionAtItsSteps)
{
  // Just below the step of k and just above it, for every k whose weight is
  // well above the rounding of the sums (1e-16 in u).
  for (const double mu : {0.3, 4.5, 37.2, 5000.0}) {
    const boost::math::poisson_distribution<double> poisson(mu);
    const unsigned long last = static_cast<unsigned long>(mu + 10 * std::sqrt(mu)) + 5;
    for (unsigned long k = 0; k <= last; ++k) {
      const double cdf = boost::math::cdf(poisson, static_cast<double>(k));
      const double weight = boost::math::pdf(poisson, static_cast<double>(k));
      const double next = boost::math::pdf(poisson, k + 1.);
      if (weight < 1e-9 || next < 1e-9)
        continue;
      EXPECT_EQ(tls::PoissonQuantile(mu, cdf - 1e-3 * weight), k) << "mu " << mu << " k " << k;
      EXPECT_EQ(tls::PoissonQuantile(mu, cdf + 1e-3 * next), k + 1) << "mu " << mu << " k " << k;
    }
  }
}

TEST(PoissonQuantile, EdgesAndBadInput)
{
  EXPECT_EQ(tls::PoissonQuantile(0, 0.999), 0u);
  EXPECT_EQ(tls::PoissonQuantile(2, 0.5 * std::exp(-2.)), 0u);
  EXPECT_THROW(tls::PoissonQuantile(-1, 0.5), std::invalid_argument);
  EXPECT_THROW(tls::PoissonQuantile(NAN, 0.5), std::invalid_argument);
  EXPECT_THROW(tls::PoissonQuantile(1, 0), std::invalid_argument);
  EXPECT_THROW(tls::PoissonQuantile(1, 1), std::invalid_argument);
}

TEST(SignalQuantile, InvertsTheTankCDFTo1e9VEM)
{
  const tls::VTankResponse& tank = recotest::SimpleTank();
  const double theta = 70 * utl::degree;
  for (const unsigned long n : {1UL, 4UL, 300UL})
    for (const double u : {0.01, 0.3, 0.5, 0.97}) {
      const double s = tls::SignalQuantile(tank, u, theta, 1000, n);
      EXPECT_LE(tank.CDF(s - 1e-9, theta, 1000, n), u) << n << " " << u;
      EXPECT_GE(tank.CDF(s + 1e-9, theta, 1000, n), u) << n << " " << u;
    }
  // Below the model's probability of a negative signal: no signal.
  EXPECT_EQ(tls::SignalQuantile(tank, 1e-300, theta, 1000, 1), 0);
  EXPECT_THROW(tls::SignalQuantile(recotest::BrokenTank(), 0.5, theta, 1000, 1), std::runtime_error);
}

}  // namespace
