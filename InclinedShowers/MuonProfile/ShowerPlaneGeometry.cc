/*
 * Projects ground positions and the geomagnetic field onto the plane perpendicular to the shower
 * axis. Both are first turned about the vertical so that x points along φ, then tilted by θ.
 * Because station and field end up in the same axes, the angles from PsiPerpendicular and GetBpsi
 * can be subtracted from each other.
 */
#include <tls/ShowerPlaneGeometry.h>

#include <cmath>

namespace tls {

ShowerPlanePoint
ProjectToShowerPlane(const double xpos, const double ypos, const double theta, const double phi)
{
  const double cosPhi = std::cos(phi);
  const double sinPhi = std::sin(phi);
  const double xRotate = cosPhi * xpos + sinPhi * ypos;
  const double yRotate = -sinPhi * xpos + cosPhi * ypos;
  // The station has no height, so the tilt only shortens x: 1000 m along φ becomes 500 m at 60°.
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

  const double bx3 = std::cos(theta) * bx2 - std::sin(theta) * bz2;
  const double by3 = by2;

  const double bt = std::sqrt(bx3 * bx3 + by3 * by3);
  return std::atan2(by3 / bt, bx3 / bt);
}

}  // namespace tls
