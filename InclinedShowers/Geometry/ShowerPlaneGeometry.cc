/*
 * Converts ground positions relative to the shower core into the plane perpendicular to the shower
 * axis, and builds station positions at chosen distances in that plane. ProjectToShowerPlane does
 * the rotation on which the distance and angle functions rest, and StationsOnRay inverts the
 * distance by scaling. The functions share no state, and angles are in radians.
 */
#include <tls/ShowerPlaneGeometry.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace tls {

// Rotates the ground about the vertical by phi, then foreshortens the along-shower coordinate by
// cos(theta). The ground height is taken as 0, so no height term appears. For theta = 60° and phi
// = 0, (1000, 500) becomes (500, 500), which is 707.1 from the core at 45°.
ShowerPlanePoint
ProjectToShowerPlane(const double xpos, const double ypos, const double theta, const double phi)
{
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double xRotate = cosPhi * xpos + sinPhi * ypos;
  const double yRotate = -sinPhi * xpos + cosPhi * ypos;
  return {std::cos(theta) * xRotate, yRotate};
}

double
rPerpendicular(const double xpos, const double ypos, const double theta, const double phi)
{
  const ShowerPlanePoint point = ProjectToShowerPlane(xpos, ypos, theta, phi);
  return std::sqrt(point.fX * point.fX + point.fY * point.fY);
}

double
PsiPerpendicular(const double xpos, const double ypos, const double theta, const double phi)
{
  const ShowerPlanePoint point = ProjectToShowerPlane(xpos, ypos, theta, phi);
  return std::atan2(point.fY, point.fX);
}

double
GetBpsi(const double theta, const double phi)
{
  const double bx = std::cos(kInclination) * std::sin(kDeclination);
  const double by = std::cos(kInclination) * std::cos(kDeclination);
  const double bz = -std::sin(kInclination);

  const double bx2 = std::cos(phi) * bx + std::sin(phi) * by;
  const double by2 = -std::sin(phi) * bx + std::cos(phi) * by;
  const double bz2 = bz;

  // Unlike a ground point, this vector has a vertical part, so the tilt by theta also mixes in
  // bz2.
  const double bx3 = std::cos(theta) * bx2 - std::sin(theta) * bz2;
  const double by3 = by2;

  const double bt = std::sqrt(bx3 * bx3 + by3 * by3);
  return std::atan2(by3 / bt, bx3 / bt);
}

std::vector<double>
LogSpacedDistances(const double rMin, const double rMax, const std::size_t n)
{
  // The negated comparisons also reject NaN, which would pass a plain rMin <= 0 test.
  if (!(rMin > 0) || !(rMax >= rMin) || !std::isfinite(rMax)) {
    std::ostringstream message;
    message << "log-spaced distances need 0 < rmin <= rmax < inf, found rmin = " << rMin << ", rmax = " << rMax;
    throw std::invalid_argument(message.str());
  }
  if (n < 1)
    throw std::invalid_argument("log-spaced distances need at least one point");
  std::vector<double> distances;
  distances.reserve(n);
  const double logStep = n > 1 ? std::log(rMax / rMin) / double(n - 1) : 0;
  // The last point is set to rMax itself, free of rounding from exp; a single point is rMin. From
  // 100 to 10000 with n = 3 this gives 100, 1000, 10000.
  for (std::size_t i = 0; i < n; ++i)
    distances.push_back(i + 1 == n && n > 1 ? rMax : rMin * std::exp(logStep * double(i)));
  return distances;
}

std::vector<GroundPoint>
StationsOnRay(const double xpos, const double ypos, const double theta, const double phi,
              const std::vector<double>& distances)
{
  // The projection is linear, so scaling both ground coordinates by r / along scales the
  // shower-plane distance alike: from along = 500, r = 1000 doubles them.
  const double along = rPerpendicular(xpos, ypos, theta, phi);
  if (!(along > 0) || !std::isfinite(along))
    throw std::invalid_argument("stations on the ray through a station need a station off the core");
  std::vector<GroundPoint> stations;
  stations.reserve(distances.size());
  for (const double r : distances) {
    const double scale = r / along;
    stations.push_back({scale * xpos, scale * ypos});
  }
  return stations;
}

}  // namespace tls
