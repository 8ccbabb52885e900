#ifndef INCLINEDSHOWERS_RECONSTRUCTION_LOGSCALESEARCH_H
#define INCLINEDSHOWERS_RECONSTRUCTION_LOGSCALESEARCH_H

// One-dimensional searches on a logarithmic scale, for a positive parameter
// known only to lie within a few decades (the muon scale). Both search in
// u = ln x, where a scale factor is as easy to find near 10^-3 as near 10^3.

#include <functional>

namespace tls {

/// The relative accuracy [in x] both searches stop at: 1e-6 for the maximum.
constexpr double kMaximumRelativeTolerance = 1e-6;
constexpr double kCrossingRelativeTolerance = 1e-10;

struct LogScaleMaximum {
  double fX = 0;            ///< where the largest value was found
  double fValue = 0;        ///< f there
  bool fConverged = false;  ///< the bracket shrank to the tolerance within the step limit
  /// f gave +inf somewhere, which no likelihood can: its answer is not to
  /// be trusted.
  bool fSawInfinity = false;
  unsigned long fEvaluations = 0;
};

/// The x in [lo, hi] (0 < lo < hi) where f is largest. A scan of f on a grid
/// of u = ln x, 0.25 decades apart and with both ends, brackets the maximum
/// between the neighbours of the best grid point (where f is excluded at
/// every grid point, the scan is repeated at half the spacing, up to 8
/// times, down to 0.001 decades); Brent's method (parabolic
/// steps safeguarded by golden sections, as
/// boost::math::tools::brent_find_minima implements it) on −f(e^u) refines
/// it to 1e-6 relative in x for ranges within [1e-7, 1e7] (wider ones get
/// Boost's finest tolerance), in at most 200 steps. f may be −inf (a region
/// the data exclude) or NaN (the logarithm of a density that rounding took
/// below 0): both count as lower than any finite value; when f is excluded
/// on the whole grid, fValue is −inf. With several local maxima, the one
/// nearest the best grid point is found.
LogScaleMaximum FindMaximumOnLogScale(const std::function<double(double)>& f, double lo, double hi);

/// The same maximum, bracketed by walking uphill from `start` (a guess of
/// it) rather than by a scan of the whole range: steps in u = ln x of 0.1
/// decades, each the golden ratio longer than the one before, until f
/// falls (or a bound is reached, which is then the answer); Brent's method
/// refines the bracket as above. Where f is excluded at the start, it falls
/// back to the scan. Far fewer evaluations where the guess is good, and
/// none far above the maximum, where f is dearest.
LogScaleMaximum FindMaximumOnLogScaleFrom(const std::function<double(double)>& f, double lo, double hi, double start);

/// The x between `inside` and `outside` (both > 0, on either side) where
/// f(x) = `level`, given f(inside) ≥ level > f(outside), by the TOMS
/// Algorithm 748 root finder (boost::math::tools::toms748_solve) on ln x,
/// to 1e-10 relative in x. f may be −inf or NaN (excluded) at or beyond the
/// crossing. Returns NaN when f(outside) is not below `level`, when f gives
/// +inf, or when 200 steps do not reach the tolerance.
double FindLevelCrossingOnLogScale(const std::function<double(double)>& f, double level, double inside, double outside);

}  // namespace tls

#endif
