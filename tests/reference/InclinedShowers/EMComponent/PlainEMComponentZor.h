// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINEMCOMPONENTZOR_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_EMCOMPONENT_PLAINEMCOMPONENTZOR_H

// The fitted-profile EM component model (InclinedShowers/EMComponent/
// EMComponentZor.h, its asymmetry off) written plainly, the near and far laws
// of the muon and EM signals formed where they are used, on the plain
// shower-plane geometry (reference/tls/PlainShowerPlaneGeometry.h): the
// independent transcription its benchmark checks bit for bit and measures
// against.

#include <reference/InclinedShowers/EMComponent/PlainZenithClamp.h>
#include <reference/tls/PlainShowerPlaneGeometry.h>

#include <algorithm>
#include <cmath>

namespace plain {

/// The fitted muon signal law beyond 100 m, at log10(r [m]) and zenith t [rad].
inline double
ZorMu(const double r, const double t)
{
  const double c = std::cos(t), c2 = c * c, c3 = c2 * c, c4 = c3 * c, x = std::pow(10., r);
  const double a = 2.398568 + 66.20959 * c + 137.1171 * c2 - 148.2223 * c3;
  const double cc = 0.6364131 + 0.5880061 * c + 0.004025384 * c2;
  const double d = 4.299209 + 5.668097 * c - 13.45011 * c2 + 11.95753 * c3;
  const double e = -0.006214005 + 0.01735574 * c + 0.03047811 * c2 - 0.3364831 * c3 + 0.3505095 * c4;
  return a * std::pow(x / 2000, -cc) * std::pow(1 + x / 2000, -d) + e;
}

/// The fitted EM signal law beyond 100 m, at log10(r [m]) and zenith t [rad].
inline double
ZorEm(const double r, const double t)
{
  const double c = std::cos(t), c2 = c * c, c3 = c2 * c, x = std::pow(10., r);
  const double d =
      t < 70 * kEMDegree ? 9.689558 - 13.61415 * c : 4.028661 + 3.251934 * c + 14.07006 * c2 - 44.65588 * c3;
  const double e = t < 70 * kEMDegree ? 0.008498621 - 0.02592573 * c : -0.0007711403 + 0.0006489431 * c;
  const double a = t < 72 * kEMDegree ? 0.13809 + 85.014 * c - 286.508 * c2 + 252.676 * c3
                                      : 0.3836692 + 9.103229 * c + 27.80868 * c2;
  const double cc = t < 72 * kEMDegree ? 2.74957 - 13.0478 * c + 23.3996 * c2 : 1.023005 - 0.1936833 * c;
  return a * std::pow(x / 2000, -cc) * std::pow(1 + x / 2000, -d) + e;
}

/// S_em/S_mu at the station (x, y) [m] of the shower (theta, phi) [rad],
/// without the asymmetry correction.
inline double
EMComponentZor(const double x, const double y, double theta, const double phi)
{
  theta = EMZenith(theta);
  const double dist = RPerp(x, y, theta, phi);
  const double rlog = std::log10(dist);
  double mean = 0;
  if (rlog < 2) {
    const double c = std::cos(theta), c2 = c * c, c3 = c2 * c, c4 = c3 * c, xx = std::pow(10., rlog);
    const double am = 265.894 + 7586.829 * c + 34678.2 * c2 + 5973.019 * c3 + 57359.7 * c4;
    const double l = -100 / std::log(ZorMu(2, theta) / (am * std::pow(100., -0.6)));
    const double mu = am * std::pow(xx, -0.6) * std::exp(-xx / l);
    const double b =
        theta < 72 * kEMDegree ? 19.02538 - 145.5794 * c + 372.4824 * c2 - 300.1939 * c3 : 1.072279 - 1.003438 * c;
    const double ae = ZorEm(2, theta) / (std::pow(100., -b) * std::exp(-100. / 300));
    mean = ae * std::pow(xx, -b) * std::exp(-xx / 300) / mu;
  } else {
    const double rr = std::min(rlog, 3.7);
    mean = ZorEm(rr, theta) / ZorMu(rr, theta);
  }
  return mean;  // asymmetry off
}

}  // namespace plain

#endif
