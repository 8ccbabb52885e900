// Tank geometry against the cylinder's exact values and Cauchy's formula.

#include <tls/TankGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TankGeometry, ValuesAtTheEdgesOfTheZenithRange)
{
  EXPECT_DOUBLE_EQ(tls::TankMeanTrackLength(0), 1.2);
  EXPECT_DOUBLE_EQ(tls::TankPerpendicularArea(0), 9.998608708503477);
  EXPECT_NEAR(tls::TankPerpendicularArea(utl::kPi / 2), 4.2816, 1e-15);
  EXPECT_EQ(tls::TankGroundArea(0), 9.998608708503477);
}

TEST(TankGeometry, VolumeIsAreaTimesMeanTrackLengthAtEveryZenith)
{
  const double volume = utl::kPi * tls::kTankRadius * tls::kTankRadius * tls::kTankHeight;
  for (double theta = 0; theta < 89 * utl::degree; theta += 7 * utl::degree)
    EXPECT_NEAR(tls::TankPerpendicularArea(theta) * tls::TankMeanTrackLength(theta), volume, 1e-13) << theta;
}

TEST(TankGeometry, GroundShadowIsTheSeenAreaOverCosine)
{
  for (const double degrees : {10., 45., 60., 80.}) {
    const double theta = degrees * utl::degree;
    EXPECT_NEAR(tls::TankGroundArea(theta), tls::TankPerpendicularArea(theta) / std::cos(theta), 1e-12) << degrees;
  }
}

}  // namespace

namespace {

// The chord on tracks whose length is known from the cylinder's shape.
TEST(TankChordLength, KnownTracks)
{
  const double r = tls::kTankRadius;
  const double h = tls::kTankHeight;
  const struct {
    double fTheta, fA, fB, fLength;
    const char* fWhat;
  } cases[] = {
      {0, 0, 0, h, "vertical through the axis"},
      {0, 0.9 * r, 0.3 * r, h, "vertical inside the wall"},
      {0, 0, r, 0, "vertical on the wall"},
      {0, 1.01 * r, 0, 0, "vertical outside"},
      {utl::kPi / 2, 0, 0, 2 * r, "horizontal through the centre"},
      {utl::kPi / 2, 0, 0.6 * r, 1.6 * r, "horizontal off the axis"},
      {utl::kPi / 2, 0.7 * h, 0, 0, "horizontal above the lid"},
      {std::atan(2 * r / h), 0, 0, std::hypot(2 * r, h), "corner to corner"},
      {60 * utl::degree, 5, 0, 0, "beyond the seen area"},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(tls::TankChordLength(c.fTheta, c.fA, c.fB), c.fLength, 1e-12) << c.fWhat;
}

// Cauchy: the mean chord over the tracks that hit is volume over seen area,
// and the seen area is the part of the 2·TankSeenHalfLength × 2R box hit.
TEST(TankChordLength, MeanOverTheSeenAreaIsTheMeanTrackLength)
{
  for (const double degrees : {0., 30., 60., 80.}) {
    const double theta = degrees * utl::degree;
    const double halfA = tls::TankSeenHalfLength(theta);
    const int n = 800;
    double sum = 0, hits = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double length = tls::TankChordLength(theta, -halfA + (i + 0.5) * 2 * halfA / n,
                                                   -tls::kTankRadius + (j + 0.5) * 2 * tls::kTankRadius / n);
        if (length > 0) {
          sum += length;
          hits += 1;
        }
      }
    EXPECT_NEAR(sum / hits, tls::TankMeanTrackLength(theta), 2e-3) << degrees;
    const double cell = 2 * halfA / n * 2 * tls::kTankRadius / n;
    EXPECT_NEAR(hits * cell, tls::TankPerpendicularArea(theta), 2e-3 * tls::TankPerpendicularArea(theta)) << degrees;
  }
}

}  // namespace
