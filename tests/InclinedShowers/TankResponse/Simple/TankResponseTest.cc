// SPDX-License-Identifier: BSD-3-Clause
// The simple model: its Gaussian, the mean correction's coefficient order,
// the width law, and the checks of its configuration.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <tls/TankGeometry.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// The one instance of the process is built from the first branch, so the
// tests share one configuration with non-zero coefficients everywhere.
// Mean correction: p = (0.01, 0.02, 0.003, 0.004, -0.0002, 0.005);
// second moment: q = (1.5, 0.01, 2e-4, -1e-6, 3e-8) [m²].
constexpr const char* kConfiguration = R"(
<SimpleTankResponse>
  <ParameterMean> 0.01 0.02 0.003 0.004 -0.0002 0.005 </ParameterMean>
  <ParameterSigma unit="m^2"> 1.5 0.01 2e-4 -1e-6 3e-8 </ParameterSigma>
</SimpleTankResponse>)";

// Parses the configuration on each call, but only the first call in the process builds the model;
// later ones return the same instance. Tests reach the model through here, so they can run in any
// order.
const SimpleTankResponseNS::TankResponse&
Model()
{
  return SimpleTankResponseNS::TankResponse::GetInstance(utl::Reader::FromString(kConfiguration).GetTopBranch());
}

// The formulas written out term by term, as an independent reference.
void
Expected(const double theta, const unsigned long n, double& mean, double& sigma)
{
  const double length = tls::TankMeanTrackLength(theta);
  // The muon part of the correction stops growing at ten muons, while the factor n in the mean
  // does not.
  const double u = std::min<double>(n, 10);
  // The six coefficients alternate between the two variables: the first, second, fourth and sixth
  // belong to powers 0 to 3 of theta in radians, the third and fifth to u and u².
  const double correction =
      0.01 + 0.02 * theta + 0.004 * theta * theta + 0.005 * theta * theta * theta + 0.003 * u - 0.0002 * u * u;
  mean = (1 + correction) * length / 1.2 * n;
  // The second-moment polynomial takes the zenith angle in degrees, unlike the mean correction.
  const double th = theta / utl::degree;
  const double moment2 = 1.5 + 0.01 * th + 2e-4 * th * th - 1e-6 * th * th * th + 3e-8 * th * th * th * th;
  sigma = std::sqrt(double(n)) * 0.2586220925184235 * (moment2 - length * length);
}

TEST(SimpleTankResponse, MeanAndWidthFollowTheTrackLengthLaws)
{
  // The muon numbers lie below, at and above the saturation point of ten.
  for (const double degrees : {0., 30., 60., 75., 88.})
    for (const unsigned long n : {1ul, 4ul, 10ul, 25ul}) {
      const double theta = degrees * utl::degree;
      double mean = 0, sigma = 0;
      Expected(theta, n, mean, sigma);
      EXPECT_NEAR(Model().Mean(theta, 0, n), mean, 1e-13 * mean) << degrees << "° n=" << n;
      // The difference of second moment and squared length has no fixed sign, so the tolerance
      // takes the absolute value.
      EXPECT_NEAR(Model().StDev(theta, 0, n), sigma, 1e-13 * std::abs(sigma)) << degrees << "° n=" << n;
    }
}

TEST(SimpleTankResponse, PolynomialsAreNestedToTheLastBit)
{
  // The written order: θ part before u part, each in Horner form.
  for (const double degrees : {61.3, 72.9, 87.7})
    for (const unsigned long n : {3ul, 7ul, 12ul}) {
      const double theta = degrees * utl::degree;
      const double length = tls::TankMeanTrackLength(theta);
      const double u = std::min<double>(n, 10);
      // Exact equality holds only if the model rounds in the same order, since floating-point sums
      // depend on their grouping. Regrouping terms in the model can fail this test although the
      // formula is unchanged.
      const double correction = 0.01 + theta * (0.02 + theta * (0.004 + theta * 0.005)) + u * (0.003 + u * -0.0002);
      const double th = theta / utl::degree;
      const double moment2 = 1.5 + th * (0.01 + th * (2e-4 + th * (-1e-6 + th * 3e-8)));
      EXPECT_EQ(Model().Mean(theta, 0, n), (1 + correction) * (length / 1.2 * n)) << degrees << "° n=" << n;
      EXPECT_EQ(Model().StDev(theta, 0, n), std::sqrt(double(n)) * 0.2586220925184235 * (moment2 - length * length))
          << degrees << "° n=" << n;
    }
}

// At 10 and at 25 muons u is 10, so the muon part is 0.003 · 10 − 0.0002 · 100 = 0.01 in both
// cases. The width has no such cap: it grows as √n, which gives √25 = 5.
TEST(SimpleTankResponse, MuonCorrectionSaturatesAtTenWhileTheMeanScales)
{
  const double theta = 70 * utl::degree;
  const double perMuon10 = Model().Mean(theta, 0, 10) / 10;
  const double perMuon25 = Model().Mean(theta, 0, 25) / 25;
  EXPECT_NEAR(perMuon25, perMuon10, 1e-15);
  EXPECT_NEAR(Model().StDev(theta, 0, 25) / Model().StDev(theta, 0, 1), 5, 1e-14);
}

TEST(SimpleTankResponse, GaussianDensityAndDistribution)
{
  const double theta = 65 * utl::degree;
  const double mean = Model().Mean(theta, 0, 3);
  const double sigma = Model().StDev(theta, 0, 3);
  // The density divides by the width, so the checks below need a positive one.
  ASSERT_GT(sigma, 0);
  EXPECT_EQ(Model().CDF(mean, theta, 0, 3), 0.5);
  EXPECT_DOUBLE_EQ(Model().PDF(mean + sigma, theta, 0, 3), utl::NormalPDF(1) / sigma);
  // Two widths below the mean the distribution is erfc(2/√2)/2, about 0.023.
  EXPECT_DOUBLE_EQ(Model().CDF(mean - 2 * sigma, theta, 0, 3), 0.5 * std::erfc(std::sqrt(2.)));
}

TEST(SimpleTankResponse, DistancePlaysNoPart)
{
  const double theta = 80 * utl::degree;
  EXPECT_EQ(Model().PDF(2.5, theta, 0, 2), Model().PDF(2.5, theta, 3000, 2));
  EXPECT_EQ(Model().CDF(2.5, theta, 0, 2), Model().CDF(2.5, theta, 3000, 2));
  EXPECT_EQ(Model().Mean(theta, 10, 2), Model().Mean(theta, 1e5, 2));
}

// Without muons both mean and width are 0. The distribution is then a step that already counts the
// point 0 itself, and the density away from it is 0 instead of a division by zero.
TEST(SimpleTankResponse, NoMuonsGiveAStepAtZero)
{
  const double theta = 70 * utl::degree;
  EXPECT_EQ(Model().Mean(theta, 0, 0), 0);
  EXPECT_EQ(Model().StDev(theta, 0, 0), 0);
  EXPECT_EQ(Model().PDF(0.3, theta, 0, 0), 0);
  EXPECT_EQ(Model().CDF(-0.1, theta, 0, 0), 0);
  EXPECT_EQ(Model().CDF(0, theta, 0, 0), 1);
}

// Comparisons with NaN are false, so a branch on the width could mistake a NaN for the case
// without muons. The NaN has to reach the caller, also through the Poisson sum.
TEST(SimpleTankResponse, NanZenithGivesNanNotAStepOrZeroDensity)
{
  EXPECT_TRUE(std::isnan(Model().PDF(1, NAN, 0, 2)));
  EXPECT_TRUE(std::isnan(Model().CDF(1, NAN, 0, 2)));
  EXPECT_TRUE(std::isnan(Model().PoissonConvolvedCDF(1, NAN, 0, 2.5, true)));
}

TEST(SimpleTankResponse, ReportsItsRangeWithoutClampingToIt)
{
  // These are 60° and 88° in radians, compared exactly.
  EXPECT_EQ(Model().GetThetaMin(), 1.0471975511965976);
  EXPECT_EQ(Model().GetThetaMax(), 1.53588974175501);
  EXPECT_EQ(Model().GetRadiusMin(), 0);
  EXPECT_EQ(Model().GetRadiusMax(), 1.7976931348623157e308);
  double mean = 0, sigma = 0;
  // 20° lies below the reported minimum; the formula must be evaluated there and not at 60°.
  Expected(20 * utl::degree, 2, mean, sigma);
  EXPECT_NEAR(Model().Mean(20 * utl::degree, 0, 2), mean, 1e-13);
}

TEST(SimpleTankResponse, LaterBranchesAreIgnored)
{
  const auto& first = Model();
  const auto& second = SimpleTankResponseNS::TankResponse::GetInstance(
      utl::Reader::FromString("<SimpleTankResponse><ParameterMean>9 9 9 9 9 9</ParameterMean>"
                              "<ParameterSigma>9 9 9 9 9</ParameterSigma></SimpleTankResponse>")
          .GetTopBranch());
  EXPECT_EQ(&first, &second);
  // One vertical muon gives 1 + 0.01 + 0.003 − 0.0002 = 1.0128 with the first configuration; the
  // nines would give a far larger value.
  EXPECT_NEAR(second.Mean(0, 0, 1), 1.013 - 0.0002, 1e-15);
}

}  // namespace
