// Shower-plane coordinates and the projected field direction, against the
// same quantities written as projections on the shower-plane axes
// e1 = (cos θ cos φ, cos θ sin φ, −sin θ) and e2 = (−sin φ, cos φ, 0).

#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using utl::degree;
using utl::kPi;

// Field unit vector at the site, from the declination and inclination.
constexpr double kBx = 0.055938474158874305;
constexpr double kBy = 0.8163357468483236;
constexpr double kBz = 0.5748624492227395;

struct Axes {
  double fE1[3];
  double fE2[3];
};

Axes
ShowerPlaneAxes(const double theta, const double phi)
{
  return {{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)},
          {-std::sin(phi), std::cos(phi), 0}};
}

TEST(ShowerPlaneGeometry, FieldConstantsAreTheSiteValuesInRadians)
{
  EXPECT_EQ(tls::kDeclination, 0.06841690667817772);
  EXPECT_EQ(tls::kInclination, -0.6124360345248103);
  EXPECT_NEAR(std::cos(tls::kInclination) * std::sin(tls::kDeclination), kBx, 1e-16);
  EXPECT_NEAR(std::cos(tls::kInclination) * std::cos(tls::kDeclination), kBy, 1e-16);
  EXPECT_NEAR(-std::sin(tls::kInclination), kBz, 1e-16);
}

struct StationCase {
  double fX, fY, fThetaDeg, fPhiDeg;
  double fR, fPsi;
};

std::ostream&
operator<<(std::ostream& os, const StationCase& c)
{
  return os << "(" << c.fX << ", " << c.fY << ") m, theta " << c.fThetaDeg << " deg, phi " << c.fPhiDeg << " deg";
}

class ShowerPlaneStation : public testing::TestWithParam<StationCase> {};

TEST_P(ShowerPlaneStation, DistanceAndAzimuthInTheShowerPlane)
{
  const StationCase& c = GetParam();
  const double theta = c.fThetaDeg * degree;
  const double phi = c.fPhiDeg * degree;
  EXPECT_NEAR(tls::rPerpendicular(c.fX, c.fY, theta, phi), c.fR, 1e-12 * (1 + c.fR));
  EXPECT_NEAR(tls::PsiPerpendicular(c.fX, c.fY, theta, phi), c.fPsi, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Stations, ShowerPlaneStation,
                         testing::Values(StationCase{0, 0, 70, 30, 0, 0},  // the core
                                         StationCase{300, 400, 0, 0, 500,
                                                     std::atan2(400, 300)},  // vertical: plain rotation
                                         StationCase{300, 400, 0, 123, 500, std::atan2(400, 300) - 123 * degree},
                                         StationCase{1000, 0, 60, 0, 500, 0},         // along the azimuth: shortened
                                         StationCase{0, 1000, 60, 0, 1000, kPi / 2},  // across it: kept
                                         StationCase{-1000, 0, 60, 0, 500, kPi},      // behind the core: +π, not −π
                                         StationCase{0, 1000, 60, 90, 500, 0}));

TEST(ShowerPlaneGeometry, CoordinatesAreTheProjectionsOnTheShowerPlaneAxes)
{
  for (const double thetaDeg : {0., 35., 62., 80., 88.})
    for (const double phiDeg : {-170., -45., 0., 17., 90., 200.})
      for (const auto& [x, y] : {std::pair{750., -1300.}, std::pair{-20., 3.}, std::pair{-2500., -900.}}) {
        const Axes axes = ShowerPlaneAxes(thetaDeg * degree, phiDeg * degree);
        const double xPerp = axes.fE1[0] * x + axes.fE1[1] * y;
        const double yPerp = axes.fE2[0] * x + axes.fE2[1] * y;
        const double r = tls::rPerpendicular(x, y, thetaDeg * degree, phiDeg * degree);
        EXPECT_NEAR(r, std::hypot(xPerp, yPerp), 1e-12 * r) << thetaDeg << " " << phiDeg << " " << x << " " << y;
        EXPECT_NEAR(tls::PsiPerpendicular(x, y, thetaDeg * degree, phiDeg * degree), std::atan2(yPerp, xPerp), 1e-13)
            << thetaDeg << " " << phiDeg << " " << x << " " << y;
      }
}

TEST(ShowerPlaneGeometry, FieldAzimuthForAVerticalShowerFromTheEast)
{
  EXPECT_EQ(tls::GetBpsi(0, 0), std::atan2(kBy, kBx));
}

TEST(ShowerPlaneGeometry, FieldAzimuthIsTheAngleOfTheFieldProjectedOnTheShowerPlaneAxes)
{
  for (const double thetaDeg : {0., 30., 60., 75., 88.})
    for (const double phiDeg : {-150., -90., 0., 45., 135., 180., 300.}) {
      const Axes axes = ShowerPlaneAxes(thetaDeg * degree, phiDeg * degree);
      const double b1 = axes.fE1[0] * kBx + axes.fE1[1] * kBy + axes.fE1[2] * kBz;
      const double b2 = axes.fE2[0] * kBx + axes.fE2[1] * kBy + axes.fE2[2] * kBz;
      EXPECT_NEAR(tls::GetBpsi(thetaDeg * degree, phiDeg * degree), std::atan2(b2, b1), 1e-13)
          << thetaDeg << " " << phiDeg;
    }
}

TEST(ShowerPlaneGeometry, FieldAzimuthTurnsOppositeToTheShowerAzimuthWhenVertical)
{
  // For θ = 0 the shower plane is the ground, turned by φ.
  for (const double phiDeg : {10., 50., 100.})
    EXPECT_NEAR(tls::GetBpsi(0, phiDeg * degree), std::atan2(kBy, kBx) - phiDeg * degree, 1e-14) << phiDeg;
}

TEST(ShowerPlaneGeometry, LogSpacedDistancesStepByOneFactor)
{
  const std::vector<double> three = tls::LogSpacedDistances(100, 4000, 3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], 100);
  EXPECT_NEAR(three[1], std::sqrt(100.0 * 4000), 1e-10);
  EXPECT_EQ(three[2], 4000);
  const std::vector<double> many = tls::LogSpacedDistances(50, 6000, 25);
  ASSERT_EQ(many.size(), 25u);
  EXPECT_EQ(many.back(), 6000);
  for (std::size_t i = 1; i < many.size(); ++i)
    EXPECT_NEAR(many[i] / many[i - 1], std::pow(120.0, 1.0 / 24), 1e-13) << i;
  EXPECT_EQ(tls::LogSpacedDistances(70, 900, 1), std::vector<double>{70});
  EXPECT_EQ(tls::LogSpacedDistances(300, 300, 3), std::vector<double>(3, 300));
}

TEST(ShowerPlaneGeometry, LogSpacedDistancesRefuseAnEmptyOrReversedRange)
{
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double ranges[][2] = {{0, 10}, {-1, 10}, {10, 5}, {10, kInf}, {kNaN, 10}, {10, kNaN}};
  for (const auto& range : ranges)
    EXPECT_THROW(tls::LogSpacedDistances(range[0], range[1], 5), std::invalid_argument) << range[0] << " " << range[1];
  EXPECT_THROW(tls::LogSpacedDistances(10, 100, 0), std::invalid_argument);
}

TEST(ShowerPlaneGeometry, StationsOnARayKeepTheAzimuthAtTheGivenDistances)
{
  const std::vector<double> distances = {50, 400, 1000, 3700};
  for (const double thetaDeg : {0., 60., 80.})
    for (const double phiDeg : {0., 20., 135.}) {
      const double theta = thetaDeg * degree;
      const double phi = phiDeg * degree;
      const double psi = tls::PsiPerpendicular(300, 800, theta, phi);
      const std::vector<tls::GroundPoint> stations = tls::StationsOnRay(300, 800, theta, phi, distances);
      ASSERT_EQ(stations.size(), distances.size());
      for (std::size_t i = 0; i < distances.size(); ++i) {
        EXPECT_NEAR(tls::rPerpendicular(stations[i].fX, stations[i].fY, theta, phi), distances[i],
                    1e-12 * distances[i]);
        EXPECT_NEAR(tls::PsiPerpendicular(stations[i].fX, stations[i].fY, theta, phi), psi, 1e-13);
        EXPECT_NEAR(stations[i].fY / stations[i].fX, 800.0 / 300, 1e-13);
      }
    }
  EXPECT_THROW(tls::StationsOnRay(0, 0, 1, 0, distances), std::invalid_argument);
  EXPECT_THROW(tls::StationsOnRay(std::numeric_limits<double>::quiet_NaN(), 1, 1, 0, distances), std::invalid_argument);
}

}  // namespace
