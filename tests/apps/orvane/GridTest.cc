// Grids of values and their bin edges.

#include <Grid.h>
#include <UsageError.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::ParseGrid;

// Checks ParseGrid, which turns FROM:TO:STEP or FROM:TO:xFACTOR into points, and BinEdges, which
// puts those points at the centres of bins. The points must end at or before TO, malformed text
// must raise a UsageError that starts with the option's name, and there is one more edge than
// there are points.
TEST(Grid, StepsAndFactorsUpToTheEnd)
{
  struct Case {
    const char* fText;
    std::vector<double> fPoints;
  };
  // A step need not land on TO: 1:2:0.3 ends at 1.9 because 2.2 would pass 2, and 100:1000:x2 ends
  // at 800.
  const Case cases[] = {
      {"0:8:2", {0, 2, 4, 6, 8}},
      {"1:2:0.3", {1, 1.3, 1.6, 1.9}},
      // (3.4 − 2)/0.2 is 6.999999999999999 in doubles: the end is still reached.
      {"2:3.4:0.2", {2, 2.2, 2.4, 2.6, 2.8, 3, 3.2, 3.4}},
      {"5:5:1", {5}},
      {"-500:500:500", {-500, 0, 500}},
      {"10:1000:x10", {10, 100, 1000}},
      {"100:1000:x2", {100, 200, 400, 800}},
  };
  for (const Case& c : cases) {
    const std::vector<double> points = ParseGrid(c.fText, "--table").fPoints;
    ASSERT_EQ(points.size(), c.fPoints.size()) << c.fText;
    // The tolerance is relative to the expected value, so a point at 0 has to be exactly 0.
    for (std::size_t i = 0; i < points.size(); ++i)
      EXPECT_NEAR(points[i], c.fPoints[i], 1e-12 * std::abs(c.fPoints[i])) << c.fText << " point " << i;
  }
  // Each point from FROM, not by adding steps: 0.1 · 3, not 0.1 + 0.1 + 0.1.
  EXPECT_EQ(ParseGrid("0:0.3:0.1", "--table").fPoints[3], 3 * 0.1);
}

TEST(Grid, RefusesWhatIsNotAGridNamingTheOption)
{
  // In order: too few parts, a reversed range, a zero and a negative step, a geometric grid from
  // 0, a factor of 1 that makes no progress, a word for a number, too many parts, and an x without
  // its factor.
  const char* const bad[] = {"1:2", "2:1:1", "0:1:0", "0:1:-1", "0:10:x2", "1:10:x1", "a:1:1", "1:2:3:4", "0:1:x"};
  for (const char* text : bad) {
    try {
      ParseGrid(text, "--grid");
      ADD_FAILURE() << text << " was accepted";
    } catch (const orvane::UsageError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("--grid: ", 0), 0u) << error.what();
    }
  }
  // The third argument limits the number of points. This text is well formed, but its 1000001
  // points exceed 1000.
  EXPECT_THROW(ParseGrid("0:1000000:1", "--table", 1000), orvane::UsageError);
}

TEST(Grid, BinsAreCentredOnThePoints)
{
  const std::vector<double> linear = ParseGrid("0:1:0.5", "--table").BinEdges();
  // Edges lie half a step either side of each point, so the first is 0 - 0.25 and the last 1 +
  // 0.25.
  EXPECT_EQ(linear, (std::vector<double>{-0.25, 0.25, 0.75, 1.25}));
  // For points 1, 2, 4 the edges are a factor of √2 away: about 0.71, 1.41, 2.83 and 5.66.
  const std::vector<double> geometric = ParseGrid("1:4:x2", "--grid").BinEdges();
  ASSERT_EQ(geometric.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i)  // a point is the geometric mean of its edges
    EXPECT_NEAR(std::sqrt(geometric[i] * geometric[i + 1]), std::pow(2., double(i)), 1e-15 * std::pow(2., double(i)));
}

}  // namespace
