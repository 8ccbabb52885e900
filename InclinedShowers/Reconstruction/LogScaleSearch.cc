#include <InclinedShowers/Reconstruction/LogScaleSearch.h>

#include <boost/math/tools/minima.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tls {

namespace {

constexpr std::uintmax_t kMaxSteps = 200;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Stands for an excluded value in the searches: Brent's parabola and the
// root finder's interpolation turn an infinite value into NaN, a very large
// finite one only into a step that their safeguards replace.
constexpr double kExcluded = 1e100;

// Spacing of the scan that brackets the maximum. Where no scan point is
// finite, the scan is repeated at half the spacing, up to kScanHalvings
// times (to 0.001 decades): where the stations hold thousands of muons, ln L
// is finite only within a few hundredths of a decade (the densities of the
// far tails underflow to 0). Only a function excluded everywhere pays for
// all the repetitions.
constexpr double kScanStepDecades = 0.25;
constexpr int kScanHalvings = 8;

// The walk uphill from a start: its first step in u = ln x (0.1 decades),
// each next one the golden ratio longer, at most so many of them (the
// range's ends are reached long before).
constexpr double kStartStep = 0.23;
constexpr double kGoldenGrowth = 1.618033988749895;
constexpr int kMaxBracketSteps = 60;

// brent_find_minima on [uLo, uHi] stops when the point lies within
// 2 (tol |u| + tol/4) of the optimum, tol = 2^(1 − bits); Boost allows at
// most half the mantissa's bits.
int
BrentBits(const double uLo, const double uHi)
{
  const double largest = std::max(std::fabs(uLo), std::fabs(uHi));
  const double tolerance = 0.5 * kMaximumRelativeTolerance / (largest + 0.25);
  const int bits = 1 - static_cast<int>(std::floor(std::log2(tolerance)));
  return std::min(bits, std::numeric_limits<double>::digits / 2);
}

// f on the u = ln x scale, with the values that carry no probability (−inf,
// and NaN, the logarithm of a density that rounding took below 0) mapped
// to −inf, and +inf, which no density gives, recorded.
class LogScaleFunction {
 public:
  explicit LogScaleFunction(const std::function<double(double)>& f) : fF(f) {}
  double operator()(const double u)
  {
    ++fEvaluations;
    const double v = fF(std::exp(u));
    if (v == kInfinity)
      fSawInfinity = true;
    return std::isfinite(v) ? v : -kInfinity;
  }
  unsigned long fEvaluations = 0;
  bool fSawInfinity = false;

 private:
  const std::function<double(double)>& fF;
};

}  // namespace

LogScaleMaximum
FindMaximumOnLogScale(const std::function<double(double)>& f, const double lo, const double hi)
{
  LogScaleFunction value(f);
  LogScaleMaximum result;
  const auto finish = [&] {
    result.fEvaluations = value.fEvaluations;
    result.fSawInfinity = value.fSawInfinity;
    return result;
  };

  // The scan: the best grid point and its neighbours bracket the maximum. A
  // repeated scan evaluates only the new midpoints; the others were excluded.
  const double uLo = std::log(lo);
  const double uHi = std::log(hi);
  int intervals = std::max(2, static_cast<int>(std::ceil(std::log10(hi / lo) / kScanStepDecades)));
  std::vector<double> grid;
  int best = 0;
  double bestValue = -kInfinity;
  for (int halving = 0; halving <= kScanHalvings && bestValue == -kInfinity; ++halving) {
    if (halving > 0)
      intervals *= 2;
    grid.resize(intervals + 1);
    for (int i = 0; i <= intervals; ++i) {
      grid[i] = i == intervals ? uHi : uLo + (uHi - uLo) * i / intervals;
      if (halving > 0 && i % 2 == 0)
        continue;
      const double v = value(grid[i]);
      if (v > bestValue) {
        bestValue = v;
        best = i;
      }
    }
  }
  result.fX = std::exp(grid[best]);
  result.fValue = bestValue;
  if (bestValue == -kInfinity) {
    result.fConverged = true;  // nothing to refine: the caller sees the −inf
    return finish();
  }

  // Brent's method inside the bracket. Where f is excluded the objective
  // rises with the distance from the best grid point, so that Brent's ties
  // on such a plateau still lead back towards the finite region.
  const double uBest = grid[best];
  const auto objective = [&](const double u) {
    const double v = value(u);
    return std::isfinite(v) ? -v : kExcluded * (1 + std::fabs(u - uBest));
  };
  const double a = grid[std::max(best - 1, 0)];
  const double b = grid[std::min(best + 1, intervals)];
  std::uintmax_t steps = kMaxSteps;
  const std::pair<double, double> refined =
      boost::math::tools::brent_find_minima(objective, a, b, BrentBits(a, b), steps);
  result.fConverged = steps < kMaxSteps;
  if (refined.second < kExcluded && -refined.second >= bestValue) {
    result.fX = std::exp(refined.first);
    result.fValue = -refined.second;
  }
  return finish();
}

LogScaleMaximum
FindMaximumOnLogScaleFrom(const std::function<double(double)>& f, const double lo, const double hi, const double start)
{
  LogScaleFunction value(f);
  const double uLo = std::log(lo);
  const double uHi = std::log(hi);
  const double uStart = std::log(start);
  const double u0 = std::isfinite(uStart) ? std::clamp(uStart, uLo, uHi) : uLo;
  const double f0 = value(u0);
  if (!(f0 > -kInfinity)) {
    // Nothing to walk uphill from: the scan finds the region the data allow.
    LogScaleMaximum scanned = FindMaximumOnLogScale(f, lo, hi);
    scanned.fEvaluations += value.fEvaluations;
    scanned.fSawInfinity = scanned.fSawInfinity || value.fSawInfinity;
    return scanned;
  }
  LogScaleMaximum result;
  const auto finish = [&] {
    result.fEvaluations = value.fEvaluations;
    result.fSawInfinity = value.fSawInfinity;
    return result;
  };

  // Uphill in steps growing by the golden ratio until f falls: b is the
  // best point so far, a the one before it, c the one after.
  const double step = u0 + kStartStep <= uHi ? kStartStep : -kStartStep;
  double a = u0;
  double b = std::clamp(u0 + step, uLo, uHi);
  double fb = value(b);
  if (!(fb > f0)) {
    std::swap(a, b);
    fb = f0;
  }
  double c = b;
  for (int i = 0;; ++i) {
    c = std::clamp(b + kGoldenGrowth * (b - a), uLo, uHi);
    if (c == b || i == kMaxBracketSteps) {
      // At a bound of the range, or f keeps rising: that is the answer.
      result.fX = std::exp(b);
      result.fValue = fb;
      result.fConverged = c == b;
      return finish();
    }
    const double fc = value(c);
    if (!(fc > fb))
      break;
    a = b;
    b = c;
    fb = fc;
  }

  const double uBest = b;
  const auto objective = [&](const double u) {
    const double v = value(u);
    return std::isfinite(v) ? -v : kExcluded * (1 + std::fabs(u - uBest));
  };
  const double left = std::min(a, c);
  const double right = std::max(a, c);
  std::uintmax_t steps = kMaxSteps;
  const std::pair<double, double> refined =
      boost::math::tools::brent_find_minima(objective, left, right, BrentBits(left, right), steps);
  result.fConverged = steps < kMaxSteps;
  result.fX = std::exp(b);
  result.fValue = fb;
  if (refined.second < kExcluded && -refined.second >= fb) {
    result.fX = std::exp(refined.first);
    result.fValue = -refined.second;
  }
  return finish();
}

double
FindLevelCrossingOnLogScale(const std::function<double(double)>& f, const double level, const double inside,
                            const double outside)
{
  LogScaleFunction value(f);
  const auto excess = [&](const double u) {
    const double v = value(u);
    return std::isfinite(v) ? v - level : -kExcluded;
  };
  const double uInside = std::log(inside);
  const double uOutside = std::log(outside);
  const double atInside = excess(uInside);
  const double atOutside = excess(uOutside);
  if (!(atInside >= 0) || !(atOutside < 0))
    return std::numeric_limits<double>::quiet_NaN();
  if (atInside == 0)
    return inside;

  // The tolerance is absolute in u, that is relative in x, and stays
  // meaningful where the crossing lies at u = 0.
  const auto closeEnough = [](const double a, const double b) {
    return std::fabs(a - b) <= kCrossingRelativeTolerance;
  };
  std::uintmax_t steps = kMaxSteps;
  const bool insideFirst = uInside < uOutside;
  const std::pair<double, double> bracket = boost::math::tools::toms748_solve(
      excess, insideFirst ? uInside : uOutside, insideFirst ? uOutside : uInside, insideFirst ? atInside : atOutside,
      insideFirst ? atOutside : atInside, closeEnough, steps);
  if (value.fSawInfinity || steps >= kMaxSteps)
    return std::numeric_limits<double>::quiet_NaN();
  return std::exp(0.5 * (bracket.first + bracket.second));
}

}  // namespace tls
