// SPDX-License-Identifier: BSD-3-Clause
#include <tls/TankGeometry.h>

#include <utl/Units.h>

#include <cmath>

namespace tls {

namespace {
constexpr double kTopArea = utl::kPi * kTankRadius * kTankRadius;  // a1
constexpr double kSideArea = 2 * kTankRadius * kTankHeight;        // a2, the side seen face-on
constexpr double kVolume = utl::kPi * kTankRadius * kTankRadius * kTankHeight;
}  // namespace

double
TankPerpendicularArea(const double theta)
{
  return kTopArea * std::cos(theta) + kSideArea * std::sin(theta);
}

double
TankMeanTrackLength(const double theta)
{
  // Volume over projected area is the mean chord of parallel tracks spread evenly over the tank;
  // at theta = 0 it gives kTankHeight.
  return kVolume / TankPerpendicularArea(theta);
}

double
TankGroundArea(const double theta)
{
  // This is TankPerpendicularArea(theta) / cos(theta), so it grows without bound towards the
  // horizontal.
  return kSideArea * std::tan(theta) + kTopArea;
}

}  // namespace tls
