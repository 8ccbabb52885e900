// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_SHOWERPLANEGEOMETRY_H
#define TLS_SHOWERPLANEGEOMETRY_H

// Where a station lies in the shower plane, and where the geomagnetic field
// points there. Stations are ground positions (xpos, ypos) [m] relative to
// the core, x east, y north, taken at height 0; the shower has zenith theta
// and azimuth phi [rad], phi counted from x towards y.

#include <utl/Units.h>

#include <cstddef>
#include <vector>

namespace tls {

/// Geomagnetic declination and inclination at the site [rad].
constexpr double kDeclination = 3.92 * utl::degree;
constexpr double kInclination = -35.09 * utl::degree;

/// A station's coordinates in the shower plane [m]: the ground position
/// turned by phi, then its along-azimuth part shortened by cos theta.
struct ShowerPlanePoint {
  double fX = 0;
  double fY = 0;
};

ShowerPlanePoint ProjectToShowerPlane(double xpos, double ypos, double theta, double phi);

/// Distance [m] of the station from the shower axis, in the shower plane.
double rPerpendicular(double xpos, double ypos, double theta, double phi);

/// Azimuth [rad] of the station in the shower plane, in (−π, π]; 0 at the core.
double PsiPerpendicular(double xpos, double ypos, double theta, double phi);

/// Azimuth [rad] in the shower plane of the projected geomagnetic field.
double GetBpsi(double theta, double phi);

/// `n` shower-plane distances [m] from `rMin` to `rMax` in equal logarithmic
/// steps: rMin·exp(i·ln(rMax/rMin)/(n − 1)), the last one exactly rMax (n = 1
/// gives rMin alone). Throws std::invalid_argument unless
/// 0 < rMin <= rMax < ∞ and n >= 1.
std::vector<double> LogSpacedDistances(double rMin, double rMax, std::size_t n);

/// A ground position [m] relative to the core, x east, y north.
struct GroundPoint {
  double fX = 0;
  double fY = 0;
};

/// Stations on the ray from the core through the station (xpos, ypos), one
/// at each shower-plane distance of `distances` [m], for a shower of zenith
/// theta and azimuth phi: the projection is linear, so the station's ground
/// position scaled by r / rPerpendicular(station) lies at distance r and at
/// the station's shower-plane azimuth. Throws std::invalid_argument when the
/// station's own distance is not > 0 (the core, or not finite).
std::vector<GroundPoint> StationsOnRay(double xpos, double ypos, double theta, double phi,
                                       const std::vector<double>& distances);

}  // namespace tls

#endif
