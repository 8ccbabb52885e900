// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_RANDOMSTREAM_H
#define INCLINEDSHOWERS_RECONSTRUCTION_RANDOMSTREAM_H

// The uniform numbers of the inclined-shower simulation, and the inverse
// transforms that turn them into muon numbers and tank signals. The engine
// is std::mt19937_64, whose output the C++ standard fixes bit for bit for a
// given seed; the uniform numbers and the samples are made here rather than
// by the standard distributions, whose algorithms differ between standard
// libraries. So a seed gives the same events on every machine.

#include <tls/VTankResponse.h>

#include <cstdint>
#include <random>

namespace tls {

class RandomStream {
 public:
  /// The stream std::mt19937_64(seed) defines.
  explicit RandomStream(std::uint64_t seed) : fEngine(seed) {}

  /// Uniform in (0, 1): the top 53 bits of the next output, centred in
  /// their cell of width 2^-53 so that neither 0 nor 1 can come out.
  double Uniform() { return (static_cast<double>(fEngine() >> 11) + 0.5) * 0x1p-53; }

 private:
  std::mt19937_64 fEngine;
};

/// The smallest k with P(N ≤ k) ≥ u for N Poisson-distributed with mean
/// `mu` ≥ 0, u in (0, 1): the inverse transform. The distribution function
/// is anchored at the mode by the regularised incomplete gamma function
/// (boost::math::gamma_q) and walked from there with the Poisson weights'
/// recurrence, so that the cost grows like √mu, not mu; exact up to the
/// rounding of those sums (about 1e-16 in u). Throws
/// std::invalid_argument for a negative or non-finite mean or u outside (0, 1).
unsigned long PoissonQuantile(double mu, double u);

/// The signal [VEM] s ≥ 0 with CDF(s, theta, r, muons) = u of the tank
/// response, by bisection to 1e-9 VEM (0 when CDF(0) ≥ u already). The
/// upper end starts at Mean + 10 StDev + 1 and doubles until the CDF
/// reaches u; throws std::runtime_error naming the case when it cannot.
double SignalQuantile(const VTankResponse& tankResponse, double u, double theta, double r, unsigned long muons);

}  // namespace tls

#endif
