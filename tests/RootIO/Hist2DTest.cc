// SPDX-License-Identifier: BSD-3-Clause
// Cell numbering, lookup, filling and statistics of a two-dimensional
// histogram.

#include <RootIO/Hist2D.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks how a cell number is made from two bin numbers, and how filling feeds the cells and sums.
// Each row of cells holds the x bins plus underflow and overflow, so 3 bins give rows of 5. The
// means and RMS values come from the sums, or the means from cell centres when the sum of weights
// is zero.
TEST(Hist2D, CellOfBinsIsIxPlusRowLengthTimesIyClamped)
{
  const rootio::Hist2D h("h", "", 3, 0, 3, 2, 0, 2);
  EXPECT_EQ(h.GetBin(0, 0), 0);
  EXPECT_EQ(h.GetBin(1, 1), 1 + 5 * 1);
  EXPECT_EQ(h.GetBin(4, 3), 4 + 5 * 3);
  EXPECT_EQ(h.GetBin(-2, 9), 0 + 5 * 3);
  EXPECT_EQ(h.GetNcells(), 5 * 4);
  EXPECT_EQ(h.FindBin(2.5, 0.5), 3 + 5 * 1);
  EXPECT_EQ(h.FindBin(-1, 7), 0 + 5 * 3);
}

TEST(Hist2D, FillSumsRegularCellsOnly)
{
  rootio::Hist2D h("h", "", 2, 0, 2, 2, 0, 2);
  EXPECT_EQ(h.Fill(0.5, 1.5, 2), h.GetBin(1, 2));
  EXPECT_EQ(h.Fill(1.5, 0.5), h.GetBin(2, 1));
  // x = 5 overflows though y is in a regular bin: cell (3, 1) and the entry count grow, the sums
  // do not.
  EXPECT_EQ(h.Fill(5, 0.5), -1);
  EXPECT_EQ(h.GetEntries(), 3.0);
  EXPECT_EQ(h.GetBinContent(1, 2), 2.0);
  EXPECT_EQ(h.GetBinContent(3, 1), 1.0);
  EXPECT_EQ(h.GetTsumw(), 3.0);
  EXPECT_EQ(h.GetTsumwy(), 2 * 1.5 + 0.5);
  EXPECT_EQ(h.GetTsumwxy(), 2 * 0.5 * 1.5 + 1.5 * 0.5);
  EXPECT_EQ(h.GetMean(1), (1.0 + 1.5) / 3);
  EXPECT_EQ(h.GetMean(2), 3.5 / 3);
  const double my = 3.5 / 3;
  EXPECT_EQ(h.GetRMS(2), std::sqrt(std::fabs((2 * 2.25 + 0.25) / 3 - my * my)));
}

TEST(Hist2D, MeanFallsBackToCellCentresWhenSumOfWeightsIsZero)
{
  rootio::Hist2D h("h", "", 2, 0, 2, 2, 0, 4);
  h.SetBinContent(2, 1, 4);  // x centre 1.5, y centre 1
  h.SetBinContent(1, 2, 1);  // x centre 0.5, y centre 3
  EXPECT_EQ(h.GetMean(1), (4 * 1.5 + 0.5) / 5);
  EXPECT_EQ(h.GetMean(2), (4 * 1.0 + 3) / 5);
}

TEST(Hist2D, RejectsAnAxisNumberOtherThanOneOrTwo)
{
  const rootio::Hist2D h("h", "", 2, 0, 2, 2, 0, 2);
  // An axis number out of range is refused, where a bin number would be clamped.
  EXPECT_THROW(h.GetMean(3), std::invalid_argument);
  EXPECT_THROW(h.GetRMS(0), std::invalid_argument);
}

}  // namespace
