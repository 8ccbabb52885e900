// SPDX-License-Identifier: BSD-3-Clause
// Bin numbering, lookup and geometry of an axis, against values worked out
// by hand with ROOT's TAxis formulas.

#include <RootIO/Axis.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

struct FindCase {
  double fX;
  int fBin;
};

// 4 equal bins on [-1, 3): edges -1, 0, 1, 2, 3.
TEST(Axis, FindBinOfEqualBinsNumbersUnderAndOverflow)
{
  const rootio::Axis axis(4, -1, 3);
  const FindCase cases[] = {
      {-1.5, 0},        {-1, 1}, {-0.5, 1}, {0, 2},      {0.999, 2},
      {2.999, 4},       {3, 5},  {10, 5},   {-1e300, 0}, {std::numeric_limits<double>::infinity(), 5},
      {std::nan(""), 5}};
  for (const FindCase& c : cases)
    EXPECT_EQ(axis.FindBin(c.fX), c.fBin) << "x = " << c.fX;
}

// Edges 0, 1, 3, 7: bins [0,1) [1,3) [3,7).
TEST(Axis, FindBinOfVariableBinsSearchesTheEdges)
{
  const rootio::Axis axis(std::vector<double>{0, 1, 3, 7});
  const FindCase cases[] = {{-0.1, 0}, {0, 1}, {0.99, 1}, {1, 2}, {2.5, 2}, {3, 3}, {6.99, 3}, {7, 4}, {1e9, 4}};
  for (const FindCase& c : cases)
    EXPECT_EQ(axis.FindBin(c.fX), c.fBin) << "x = " << c.fX;
}

TEST(Axis, GeometryOfEqualBinsExtrapolatesOutsideTheRange)
{
  const rootio::Axis axis(4, -1, 3);
  EXPECT_EQ(axis.GetBinWidth(2), 1.0);
  EXPECT_EQ(axis.GetBinLowEdge(1), -1.0);
  EXPECT_EQ(axis.GetBinUpEdge(4), 3.0);
  EXPECT_EQ(axis.GetBinCenter(1), -0.5);
  EXPECT_EQ(axis.GetBinCenter(0), -1.5);
  EXPECT_EQ(axis.GetBinCenter(5), 3.5);
  EXPECT_EQ(axis.GetBinLowEdge(5), 3.0);
}

TEST(Axis, GeometryOfVariableBinsUsesTheEdges)
{
  const rootio::Axis axis(std::vector<double>{0, 1, 3, 7});
  EXPECT_EQ(axis.GetNbins(), 3);
  EXPECT_EQ(axis.GetXmin(), 0.0);
  EXPECT_EQ(axis.GetXmax(), 7.0);
  EXPECT_EQ(axis.GetBinCenter(2), 2.0);
  EXPECT_EQ(axis.GetBinCenter(3), 5.0);
  EXPECT_EQ(axis.GetBinWidth(3), 4.0);
  EXPECT_EQ(axis.GetBinLowEdge(3), 3.0);
  EXPECT_EQ(axis.GetBinUpEdge(2), 3.0);
  // Width outside 1..n is that of the nearest regular bin, as in ROOT.
  EXPECT_EQ(axis.GetBinWidth(0), 1.0);
  EXPECT_EQ(axis.GetBinWidth(9), 4.0);
  // Centres outside 1..n use the mean width (7/3), as in ROOT.
  EXPECT_EQ(axis.GetBinCenter(0), 0 + (0 - 1) * (7.0 / 3) + 0.5 * (7.0 / 3));
}

// The centre is low edge + width/2 evaluated as ROOT does, not (low + up)/2:
// the two differ in the last bit for this axis.
TEST(Axis, BinCentreFollowsRootsOrderOfEvaluation)
{
  const rootio::Axis axis(7, 0.1, 0.8);
  for (int bin = 1; bin <= 7; ++bin) {
    const double width = (0.8 - 0.1) / 7.0;
    EXPECT_EQ(axis.GetBinCenter(bin), 0.1 + (bin - 1) * width + 0.5 * width) << bin;
  }
}

TEST(Axis, RejectsAxesWithoutBinsOrWithDecreasingEdges)
{
  EXPECT_THROW(rootio::Axis(0, 0, 1), std::invalid_argument);
  EXPECT_THROW(rootio::Axis(std::vector<double>{1}), std::invalid_argument);
  EXPECT_THROW(rootio::Axis(std::vector<double>{0, 2, 1}), std::invalid_argument);
  EXPECT_THROW(rootio::Axis(std::vector<double>{0, std::nan("")}), std::invalid_argument);
  EXPECT_THROW(rootio::Axis(3, 0, std::numeric_limits<double>::infinity()), std::invalid_argument);
}

}  // namespace

namespace {

// Limits a corrupt file may hold, and extreme bin numbers, give bins and
// numbers, never undefined behaviour (run under UBSan).
TEST(Axis, InfiniteLimitsAndExtremeBinNumbersStayDefined)
{
  const double inf = std::numeric_limits<double>::infinity();
  const rootio::Axis fromFile(10, -inf, inf, {});
  EXPECT_EQ(fromFile.FindBin(0), 11);
  EXPECT_EQ(fromFile.FindBin(-inf), 11);
  const rootio::Axis axis(4, 0, 4);
  EXPECT_EQ(axis.GetBinLowEdge(std::numeric_limits<int>::min()), 0 + (double(std::numeric_limits<int>::min()) - 1));
  EXPECT_TRUE(std::isfinite(axis.GetBinCenter(std::numeric_limits<int>::min())));
  EXPECT_THROW(rootio::Axis(std::numeric_limits<int>::max(), 0, 1), std::invalid_argument);
}

}  // namespace
