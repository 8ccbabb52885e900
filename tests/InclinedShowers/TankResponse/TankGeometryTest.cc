// SPDX-License-Identifier: BSD-3-Clause
// Tank geometry against the cylinder's exact values and Cauchy's formula.

#include <tls/TankGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares the tank functions with results known for an upright cylinder: its top area from above,
// its side from 90°, and the volume as area times mean track length in between.
TEST(TankGeometry, ValuesAtTheEdgesOfTheZenithRange)
{
  EXPECT_DOUBLE_EQ(tls::TankMeanTrackLength(0), 1.2);
  EXPECT_DOUBLE_EQ(tls::TankPerpendicularArea(0), 9.998608708503477);
  // From the side the cylinder is a rectangle of diameter times height, 3.568 · 1.2 = 4.2816.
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
  // Stops short of 90°, where the cosine vanishes and the shadow grows without limit.
  for (const double degrees : {10., 45., 60., 80.}) {
    const double theta = degrees * utl::degree;
    EXPECT_NEAR(tls::TankGroundArea(theta), tls::TankPerpendicularArea(theta) / std::cos(theta), 1e-12) << degrees;
  }
}

}  // namespace
