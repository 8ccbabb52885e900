// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_SAMPLING_H
#define TANKRESPONSE_SAMPLING_H

// The sampler's arithmetic on one record and on the four signals of a cell
// (TankResponse::GetPe, GetSignalBin in Sampling.cc): the straight lines it
// interpolates along, the searches of a record's CDF for the segment around
// a fraction, and the rounded sample through the fast logarithms and powers
// of FastMath.h where they provably give the library's result. Inline, as
// they run several times in every sample. Internal to the simulator (not
// installed).

#include <TankResponse/Constants.h>
#include <TankResponse/FastMath.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

namespace TabulatedTankSimulatorNS {
namespace Sampling {

// The straight line through (x[0], y[0]) and (x[1], y[1]) at x0.
inline double
Line(const double* x, const double* y, const double x0)
{
  return y[0] + (x0 - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
}

// Two values computed side by side in one SSE2 register; each lane rounds
// exactly as the same scalar operations would.
typedef double Pair __attribute__((vector_size(16)));

// Line through (x[0], y[0]) and (x[1], y[1]) with the y in a Pair.
inline double
PairLine(const double* x, const Pair y, const double x0)
{
  return y[0] + (x0 - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
}

using CDFPoint = std::pair<int, double>;

// First point whose fraction exceeds f, or `end`, for fractions that never
// decrease: bisection whose steps are conditional moves, not branches, since
// a random f would mispredict them.
inline const CDFPoint*
FirstAbove(const CDFPoint* first, const CDFPoint* end, const double f)
{
  std::size_t n = static_cast<std::size_t>(end - first);
  if (n == 0)
    return end;
  while (n > 1) {
    const std::size_t half = n / 2;
    first = !(first[half].second > f) ? first + half : first;
    n -= half;
  }
  return first + (!(first->second > f) ? 1 : 0);
}

// Below this many high points, which lie within a few cache lines, counting
// beats the guided search, whose steps branch.
inline constexpr std::size_t kSearchFrom = 32;

// The same, starting where the point would be if the fractions rose evenly
// from 0 to 1, as SetUpCDFs places them (one point per equal share of the
// entries): steps of 1, 2, 4, … from there bracket the point, usually
// within the cache line of the guess, and a bisection finishes inside the
// bracket. A bisection over the whole record would instead wait for one
// load after another from all over it.
inline const CDFPoint*
FirstAboveNear(const CDFPoint* first, const CDFPoint* end, const double f)
{
  const std::size_t n = static_cast<std::size_t>(end - first);
  if (n == 0)
    return end;
  const std::size_t guess = f > 0 ? (f < 1 ? std::min(n - 1, static_cast<std::size_t>(f * n)) : n - 1) : 0;
  // The point sought lies in [low, high].
  std::size_t low = 0;
  std::size_t high = n;
  if (first[guess].second > f) {
    high = guess;
    for (std::size_t step = 1;; step *= 2) {
      if (guess < step)
        break;
      const std::size_t probe = guess - step;
      if (!(first[probe].second > f)) {
        low = probe + 1;
        break;
      }
      high = probe;
    }
  } else {
    low = guess + 1;
    for (std::size_t step = 1;; step *= 2) {
      const std::size_t probe = guess + step;
      if (probe >= n)
        break;
      if (first[probe].second > f) {
        high = probe;
        break;
      }
      low = probe + 1;
    }
  }
  return FirstAbove(first + low, first + high, f);
}

// The points between which GetSignalBin interpolates a record's high part at
// fraction f: fractions fX, counts fY.
struct Segment {
  double fX[2];
  double fY[2];
};

// The segment of a record's high part around fraction f, searched where
// the record is `sorted`, scanned otherwise. False, with the value to
// return, where no segment is interpolated: the mean for a mean request, 10
// for a record without high points.
inline bool
FindSegment(const double f, const CDFPoint* const cdf, const std::size_t size, const bool sorted, const double mean,
            Segment& segment, double& value)
{
  if (f == kMeanRequest) {
    value = mean;
    return false;
  }
  if (size <= static_cast<std::size_t>(kNLowPoints)) {
    value = 10;
    return false;
  }
  const CDFPoint* const begin = cdf;
  const CDFPoint* const end = begin + size;
  const CDFPoint* found = nullptr;
  if (sorted && size - kNLowPoints >= kSearchFrom) {
    found = FirstAboveNear(begin + kNLowPoints, end, f);
  } else if (sorted) {
    // The first point above f follows those not above it, counted: the
    // loads do not wait for each other as a bisection's would, and no
    // branch depends on f.
    std::size_t notAbove = 0;
    for (const CDFPoint* point = begin + kNLowPoints; point != end; ++point)
      notAbove += !(point->second > f);
    found = begin + kNLowPoints + notAbove;
  } else {
    found = begin + kNLowPoints;
    while (found != end && !(found->second > f))
      ++found;
  }
  const std::size_t last = size - 1;
  // No point above f (a record cut short, or f on the last fraction): the
  // last segment is extrapolated as for a fraction just below it.
  std::size_t chosen = std::min(static_cast<std::size_t>(found - begin), last);
  if (chosen == static_cast<std::size_t>(kNLowPoints)) {
    // The high part starts just below 10 photoelectrons.
    segment = {{0, cdf[chosen].second}, {9, static_cast<double>(cdf[chosen].first)}};
    return true;
  }
  // The last segment is replaced by the extrapolation of the one before.
  if (chosen == last && size - kNLowPoints > 2)
    chosen = last - 1;
  segment = {{cdf[chosen - 1].second, cdf[chosen].second},
             {static_cast<double>(cdf[chosen - 1].first), static_cast<double>(cdf[chosen].first)}};
  return true;
}

// The sample's whole number from the signals s of the four corners through
// the fast logarithms and powers, where that provably gives the library's
// result: the fast values stray from the exact ones by less than
// FastMath::kErrorBound, and the two interpolations and the roundings on the
// way, computed alike both ways, cannot widen that beyond a part in 10^10
// of the signals, scaled up where the interpolation weights (w) leave
// [0, 1]. If rounding gives the same whole number (with the same sign of
// zero) at both ends of a margin of 1e-9 of that, it is the exact path's
// number. False where the margin straddles a half (about once in 10^7
// samples), or where the signals are not positive normal numbers, or the
// power would leave its range: the exact path then answers.
inline bool
FastRoundedSample(const double (&s)[4], const double fromLow, const double energyStep, const double* T, const double t0,
                  double& sample)
{
  for (const double signal : s)
    if (!(signal >= std::numeric_limits<double>::min() && signal <= std::numeric_limits<double>::max()))
      return false;
  const FastMath::DecimalPowers& powers = FastMath::DecimalPowers::GetInstance();
  const double wEnergy = fromLow / energyStep;
  double atEnergy[2];
  for (int zenith = 0; zenith < 2; ++zenith) {
    const double low = powers.Log10(s[2 * zenith]);
    const double high = powers.Log10(s[2 * zenith + 1]);
    const double exponent = low + fromLow * (high - low) / energyStep;
    if (!(std::fabs(exponent) < 300))
      return false;
    atEnergy[zenith] = powers.Exp10(exponent);
  }
  static_assert(FastMath::kErrorBound <= 1e-12, "the margin assumes the fast functions' error");
  const double wZenith = (t0 - T[0]) / (T[1] - T[0]);
  const double signal = Line(T, atEnergy, t0);
  const double margin =
      1e-9 * (1 + std::fabs(wEnergy)) * (1 + std::fabs(wZenith)) * (atEnergy[0] + atEnergy[1]) + 1e-300;
  const double low = FastMath::RoundHalfAway(signal - margin);
  const double high = FastMath::RoundHalfAway(signal + margin);
  if (!(low == high) || std::signbit(low) != std::signbit(high))
    return false;
  sample = low;
  return true;
}

}  // namespace Sampling
}  // namespace TabulatedTankSimulatorNS

#endif
