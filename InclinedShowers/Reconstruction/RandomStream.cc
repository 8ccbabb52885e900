// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/RandomStream.h>

#include <boost/math/special_functions/gamma.hpp>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

constexpr double kSignalTolerance = 1e-9;
constexpr int kMaxDoublings = 64;

}  // namespace

unsigned long
PoissonQuantile(const double mu, const double u)
{
  if (!(std::isfinite(mu) && mu >= 0))
    throw std::invalid_argument("Poisson sample: mean " + std::to_string(mu) + " is not finite and non-negative");
  if (!(u > 0 && u < 1))
    throw std::invalid_argument("Poisson sample: uniform number " + std::to_string(u) + " is outside (0, 1)");
  if (mu == 0)
    return 0;

  unsigned long k = static_cast<unsigned long>(mu);
  // P(N ≤ k) = Q(k + 1, mu), the upper regularised incomplete gamma
  // function, and P(N = k) its derivative in mu: Boost computes both to
  // full relative precision, where exp(ln Γ) would lose digits to the size
  // of ln Γ(k + 1) for large k.
  double cdf = boost::math::gamma_q(static_cast<double>(k) + 1, mu);
  double weight = boost::math::gamma_p_derivative(static_cast<double>(k) + 1, mu);
  if (cdf >= u) {
    // Down while the distribution function one below still reaches u.
    while (k > 0 && cdf - weight >= u) {
      cdf -= weight;
      weight *= static_cast<double>(k) / mu;
      --k;
    }
    return k;
  }
  // Up until it reaches u; the weights cannot vanish before the rounding
  // of the sum does, but a bound keeps a u within rounding of 1 finite.
  const unsigned long last = k + 1000 + static_cast<unsigned long>(40 * std::sqrt(mu));
  while (cdf < u && k < last) {
    ++k;
    weight *= mu / static_cast<double>(k);
    cdf += weight;
  }
  return k;
}

double
SignalQuantile(const VTankResponse& tankResponse, const double u, const double theta, const double r,
               const unsigned long muons)
{
  double lo = 0;
  if (tankResponse.CDF(lo, theta, r, muons) >= u)
    return lo;
  double hi = tankResponse.Mean(theta, r, muons) + 10 * std::fabs(tankResponse.StDev(theta, r, muons)) + 1;
  int doublings = 0;
  while (!(tankResponse.CDF(hi, theta, r, muons) >= u)) {
    if (++doublings > kMaxDoublings || !std::isfinite(hi)) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "tank signal sample: the CDF of %lu muons at zenith %.6g rad and r = %.6g m never reaches %.17g",
                    muons, theta, r, u);
      throw std::runtime_error(text);
    }
    hi *= 2;
  }
  while (hi - lo > kSignalTolerance) {
    const double mid = 0.5 * (lo + hi);
    if (mid <= lo || mid >= hi)
      break;  // the doubles between lo and hi are spent
    if (tankResponse.CDF(mid, theta, r, muons) < u)
      lo = mid;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace tls
