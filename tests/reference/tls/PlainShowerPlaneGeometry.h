// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_TLS_PLAINSHOWERPLANEGEOMETRY_H
#define TESTS_REFERENCE_TLS_PLAINSHOWERPLANEGEOMETRY_H

// The shower-plane geometry (tls/ShowerPlaneGeometry.h) written plainly, each
// rotation and projection step by step: the independent transcription the
// plain models of tests/reference/ stand on (ParametricMuonProfileTranscription
// checks it against the library's to the last bit).

#include <cmath>

namespace plain {

/// The station (x, y) [m] turned by phi and projected onto the shower plane
/// of zenith theta [rad].
inline void
Project(const double x, const double y, const double theta, const double phi, double& xPerp, double& yPerp)
{
  const double xRotate = std::cos(phi) * x + std::sin(phi) * y;
  const double yRotate = -std::sin(phi) * x + std::cos(phi) * y;
  xPerp = std::cos(theta) * xRotate;
  yPerp = yRotate;
}

/// Distance [m] of the station from the shower axis in the shower plane.
inline double
RPerp(const double x, const double y, const double theta, const double phi)
{
  double xp, yp;
  Project(x, y, theta, phi, xp, yp);
  return std::sqrt(xp * xp + yp * yp);
}

/// Azimuth [rad] of the station in the shower plane.
inline double
PsiPerp(const double x, const double y, const double theta, const double phi)
{
  double xp, yp;
  Project(x, y, theta, phi, xp, yp);
  return std::atan2(yp, xp);
}

/// Azimuth [rad] of the geomagnetic field's projection onto the shower plane
/// (the site's declination and inclination).
inline double
BPsi(const double theta, const double phi)
{
  const double declination = 0.06841690667817772;
  const double inclination = -0.6124360345248103;
  const double bx = std::cos(inclination) * std::sin(declination);
  const double by = std::cos(inclination) * std::cos(declination);
  const double bz = -std::sin(inclination);
  const double bx2 = std::cos(phi) * bx + std::sin(phi) * by;
  const double by2 = -std::sin(phi) * bx + std::cos(phi) * by;
  const double bx3 = std::cos(theta) * bx2 - std::sin(theta) * bz;
  const double bt = std::sqrt(bx3 * bx3 + by2 * by2);
  return std::atan2(by2 / bt, bx3 / bt);
}

}  // namespace plain

#endif
