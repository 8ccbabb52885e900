// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_MATHFUNCTIONS_H
#define UTL_MATHFUNCTIONS_H

// Statistical helpers shared by the models: squares, the Poisson weight and
// the normal density and distribution function.

#include <cmath>

namespace utl {

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt2Pi = 2.5066282746310007;

template <typename T>
constexpr T
Sqr(const T x)
{
  return x * x;
}

/// Natural logarithm of |Γ(x)|. Unlike glibc's lgamma it writes no global
/// sign variable, so it may be called from several threads at once.
double LogGamma(double x);

/// ln P(k; μ) = k·ln μ − μ − lnΓ(k+1). The k·ln μ term is taken as 0 for
/// k = 0, its limit, so that P(0; 0) = 1 rather than 0·ln 0 = NaN.
inline double
LogPoissonPDF(const unsigned long k, const double mu)
{
  const double kLogMu = k ? k * std::log(mu) : 0.;
  return kLogMu - mu - LogGamma(k + 1.);
}

/// Poisson probability of k for the mean μ ≥ 0.
inline double
PoissonPDF(const unsigned long k, const double mu)
{
  return std::exp(LogPoissonPDF(k, mu));
}

/// Standard normal density.
inline double
NormalPDF(const double x)
{
  return std::exp(-0.5 * x * x) / kSqrt2Pi;
}

inline double
NormalPDF(const double x, const double sigma)
{
  return NormalPDF(x / sigma) / sigma;
}

inline double
NormalPDF(const double x, const double mean, const double sigma)
{
  return NormalPDF(x - mean, sigma);
}

/// Probability that a centred normal variable of width σ is below x;
/// erfc keeps the far lower tail accurate where 1 + erf would cancel.
inline double
NormalCDF(const double x, const double sigma)
{
  return 0.5 * std::erfc(x / (-kSqrt2 * sigma));
}

inline double
NormalCDF(const double x, const double mean, const double sigma)
{
  return NormalCDF(x - mean, sigma);
}

}  // namespace utl

#endif
