#ifndef APPS_ORVANE_GRID_H
#define APPS_ORVANE_GRID_H

// The grids of values of --grid, --table and the generators' axes, parsed
// once for the tool and the Python package.

#include <cstddef>
#include <string>
#include <vector>

namespace orvane {

/// A grid of values, written FROM:TO:STEP (FROM, FROM + STEP, … up to TO)
/// or FROM:TO:xFACTOR (FROM, FROM·FACTOR, … up to TO, FROM > 0, FACTOR > 1).
/// TO is included when it is reached to within a part in 10¹² of a step;
/// each point is computed from FROM, not by accumulating steps.
struct Grid {
  std::vector<double> fPoints;
  bool fGeometric = false;
  double fStep = 0;  // the step, or the factor of a geometric grid

  /// Edges of bins centred on the points, for histograms of values on the
  /// grid: half a step (or the square root of the factor) beyond each point.
  std::vector<double> BinEdges() const;
};

/// The three numbers of a grid's text and its kind, as written.
struct GridText {
  double fFrom = 0;
  double fTo = 0;
  double fStep = 0;  // or the factor
  bool fGeometric = false;
};
GridText ParseGridText(const std::string& text, const std::string& option);

/// Parses a grid (see Grid) given to `option`; throws UsageError naming the
/// option for any other text, a grid that runs backwards, or more than
/// `maxPoints` points.
Grid ParseGrid(const std::string& text, const std::string& option, std::size_t maxPoints = 1000000);

}  // namespace orvane

#endif
