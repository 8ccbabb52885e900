#include <tls/TankGeometry.h>

#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
  return kVolume / TankPerpendicularArea(theta);
}

double
TankGroundArea(const double theta)
{
  return kSideArea * std::tan(theta) + kTopArea;
}

double
TankChordLength(const double theta, const double a, const double b)
{
  if (b * b >= kTankRadius * kTankRadius)
    return 0;
  const double sinT = std::sin(theta);
  const double cosT = std::cos(theta);
  // Along the track, t from the point nearest the centre: x = a·cos θ + t·sin θ,
  // y = b, z = a·sin θ − t·cos θ from half height. The water is where the
  // line is inside both the infinite cylinder and the slab between the lids.
  const double halfWidth = std::sqrt(kTankRadius * kTankRadius - b * b);
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  if (sinT > 0) {
    enter = std::max(enter, (-a * cosT - halfWidth) / sinT);
    leave = std::min(leave, (-a * cosT + halfWidth) / sinT);
  } else if (std::abs(a * cosT) > halfWidth) {
    return 0;
  }
  if (cosT > 0) {
    enter = std::max(enter, (a * sinT - kTankHeight / 2) / cosT);
    leave = std::min(leave, (a * sinT + kTankHeight / 2) / cosT);
  } else if (std::abs(a * sinT) > kTankHeight / 2) {
    return 0;
  }
  return std::max(0., leave - enter);
}

double
TankSeenHalfLength(const double theta)
{
  return kTankRadius * std::cos(theta) + kTankHeight / 2 * std::sin(theta);
}

}  // namespace tls
