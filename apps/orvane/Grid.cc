/*
 * Turns the text of a grid option into its list of points and derives histogram edges from them.
 * ParseGridText splits and checks the three numbers, and ParseGrid expands them into points.
 * BinEdges relies on the step and the kind stored along with the points.
 */
#include "Grid.h"

#include "UsageError.h"

#include <cmath>
#include <exception>

namespace orvane {

namespace {

double
ParseNumber(const std::string& text, const std::string& option)
{
  // stod stops at the first character it cannot use, so end must reach the end of the text: "10m"
  // gives end = 2 of 3 and is refused.
  std::size_t end = 0;
  double value = 0;
  try {
    value = std::stod(text, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || end != text.size() || !std::isfinite(value))
    throw UsageError(option + ": \"" + text + "\" is not a finite number");
  return value;
}

}  // namespace

std::vector<double>
Grid::BinEdges() const
{
  // One edge more than there are points: 100:200:50 gives 75, 125, 175 and 225.
  std::vector<double> edges;
  const double first = fPoints.empty() ? 0 : fPoints.front();
  for (std::size_t i = 0; i <= fPoints.size(); ++i) {
    const double half = double(i) - 0.5;
    edges.push_back(fGeometric ? first * std::pow(fStep, half) : first + half * fStep);
  }
  return edges;
}

GridText
ParseGridText(const std::string& text, const std::string& option)
{
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  if (second == std::string::npos)
    throw UsageError(option + ": expected FROM:TO:STEP or FROM:TO:xFACTOR, found \"" + text + "\"");
  GridText grid;
  grid.fFrom = ParseNumber(text.substr(0, first), option);
  grid.fTo = ParseNumber(text.substr(first + 1, second - first - 1), option);
  // A further colon stays in this part, where ParseNumber refuses it.
  const std::string last = text.substr(second + 1);
  grid.fGeometric = !last.empty() && last[0] == 'x';
  grid.fStep = ParseNumber(grid.fGeometric ? last.substr(1) : last, option);
  if (grid.fGeometric ? !(grid.fFrom > 0) || !(grid.fStep > 1) || grid.fTo < grid.fFrom
                      : !(grid.fStep > 0) || grid.fTo < grid.fFrom)
    throw UsageError(
        option +
        (grid.fGeometric ? ": need 0 < FROM ≤ TO and FACTOR > 1 in \"" : ": need FROM ≤ TO and STEP > 0 in \"") + text +
        "\"");
  return grid;
}

Grid
ParseGrid(const std::string& text, const std::string& option, const std::size_t maxPoints)
{
  const GridText parsed = ParseGridText(text, option);
  Grid grid;
  grid.fGeometric = parsed.fGeometric;
  grid.fStep = parsed.fStep;
  // The tiny factor makes up for rounding: for 0:0.3:0.1 the quotient is 2.9999999999999996, which
  // would floor to 2 and lose the point 0.3; with it the count is 4.
  const double count = std::floor((parsed.fGeometric ? std::log(parsed.fTo / parsed.fFrom) / std::log(parsed.fStep)
                                                     : (parsed.fTo - parsed.fFrom) / parsed.fStep) *
                                  (1 + 1e-12)) +
                       1;
  // Compared as a double, before the conversion to int below could overflow.
  if (count > double(maxPoints))
    throw UsageError(option + ": \"" + text + "\" has more than " + std::to_string(maxPoints) + " points");
  for (int i = 0; i < int(count); ++i)
    grid.fPoints.push_back(parsed.fGeometric ? parsed.fFrom * std::pow(parsed.fStep, i)
                                             : parsed.fFrom + i * parsed.fStep);
  return grid;
}

}  // namespace orvane
