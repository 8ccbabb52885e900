// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCH_COMMON_SAMEMUONNUMBERS_H
#define BENCH_COMMON_SAMEMUONNUMBERS_H

// The check the muon-profile benchmarks run before timing: the library and
// the plain algorithm must give the same muon numbers, or comparing their
// speed means nothing.

#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

/// Compares library.NMuon with plain.NMuon at 200 stations on a spiral out
/// to 8 km, zeniths from 58 deg in steps of thetaStepDeg, azimuths in steps
/// of 0.31 rad, E = 1e19 eV. Prints the largest relative difference; true if
/// it is below 1e-12.
template <class Library, class Plain>
bool
SameMuonNumbers(Library& library, Plain& plain, const double thetaStepDeg)
{
  double worst = 0;
  for (int i = 0; i < 200; ++i) {
    const double theta = (58 + thetaStepDeg * i) * utl::degree, phi = 0.31 * i;
    const double x = 40.0 * i * std::cos(1.3 * i), y = 40.0 * i * std::sin(1.3 * i);
    const double a = library.NMuon(x, y, theta, phi, 1e19), b = plain.NMuon(x, y, theta, phi, 1e19);
    worst = std::max(worst, std::abs(a - b) / std::abs(b));
  }
  std::printf("largest relative difference library vs plain over 200 stations: %.2g\n", worst);
  return worst < 1e-12;
}

}  // namespace bench

#endif
