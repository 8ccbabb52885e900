// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINSIMPLEEMCOMPONENT_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINSIMPLEEMCOMPONENT_H

// The simple EM component model (InclinedShowers/EMComponent/
// SimpleEMComponent.h) written plainly in one function, the zenith clamp, the
// plain projection onto the shower plane (reference/tls/
// PlainShowerPlaneGeometry.h) and the fitted law step by step: the
// independent transcription its benchmark checks bit for bit and measures
// against.

#include <reference/InclinedShowers/EMComponent/PlainZenithClamp.h>
#include <reference/tls/PlainShowerPlaneGeometry.h>

#include <cmath>

namespace plain {

/// S_em/S_mu at the station (x, y) [m] of the shower (theta, phi) [rad].
inline double
SimpleEMComponent(const double x, const double y, double theta, const double phi)
{
  theta = EMZenith(theta);
  double r = RPerp(x, y, theta, phi);
  if (r > 4000)
    r = 4000;
  const double t = theta / kEMDegree, t2 = t * t, t3 = t2 * t;
  const double b = -28.6294 + 1.13353 * t - 0.014913 * t2 + 6.53067e-05 * t3;
  const double c = 3.17347 * b + 0.204301;
  const double rp = std::exp(24.0906 - 0.313028 * t) - 495.571 + 11.5072 * t - 0.0642068 * t2;
  return c + rp / r - b * std::log10(r);
}

}  // namespace plain

#endif
