// SPDX-License-Identifier: BSD-3-Clause
// Filling, cells and the statistics a one-dimensional histogram reports,
// checked against sums worked out by hand.

#include <RootIO/Hist1D.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks a histogram's cells against its running sums, with numbers small enough to work out by
// hand. Fill updates a cell, the entry count and, for values inside the axis, the weighted sums
// from which the mean and RMS are taken. The setters then pull cells and sums apart to show which
// of them a result comes from, and ResetStats brings them together again.
TEST(Hist1D, FillCountsEntriesButSumsOnlyRegularBins)
{
  rootio::Hist1D h("h", "t", 4, 0, 4);
  EXPECT_EQ(h.Fill(0.5), 1);
  EXPECT_EQ(h.Fill(2.5, 2), 3);
  EXPECT_EQ(h.Fill(-1), -1);
  // Overflow still adds 3 to cell 5 and one entry, but the result is -1 and the sum of weights
  // stays at 1 + 2 = 3.
  EXPECT_EQ(h.Fill(9, 3), -1);
  EXPECT_EQ(h.GetEntries(), 4.0);
  EXPECT_EQ(h.GetBinContent(0), 1.0);
  EXPECT_EQ(h.GetBinContent(1), 1.0);
  EXPECT_EQ(h.GetBinContent(3), 2.0);
  EXPECT_EQ(h.GetBinContent(5), 3.0);
  EXPECT_EQ(h.GetTsumw(), 3.0);
  EXPECT_EQ(h.GetTsumw2(), 5.0);
  EXPECT_EQ(h.GetTsumwx(), 0.5 + 2 * 2.5);
  EXPECT_EQ(h.GetTsumwx2(), 0.25 + 2 * 6.25);
  // mean = 5.5/3, rms^2 = 12.75/3 - mean^2
  EXPECT_EQ(h.GetMean(), 5.5 / 3);
  EXPECT_EQ(h.GetRMS(), std::sqrt(std::fabs(12.75 / 3 - (5.5 / 3) * (5.5 / 3))));
}

TEST(Hist1D, MeanAndRmsComeFromTheStoredSumsNotTheBins)
{
  rootio::Hist1D h("h", "", 10, 0, 10);
  h.SetTsumw(4);
  h.SetTsumwx(10);
  h.SetTsumwx2(40);
  // Bin 9 has its centre at 8.5, so a mean taken from the bins would be 8.5 and not 10 / 4 = 2.5.
  h.SetBinContent(9, 100);
  EXPECT_EQ(h.GetMean(), 2.5);
  EXPECT_EQ(h.GetRMS(), std::sqrt(40.0 / 4 - 2.5 * 2.5));
}

TEST(Hist1D, MeanFallsBackToBinCentresWhenSumOfWeightsIsZero)
{
  rootio::Hist1D h("h", "", 4, 0, 4);
  h.SetBinContent(1, 1);   // centre 0.5
  h.SetBinContent(4, 3);   // centre 3.5
  h.SetBinContent(5, 50);  // overflow: not counted
  h.SetTsumwx(123);        // ignored while fTsumw is 0
  const double mean = (0.5 + 3 * 3.5) / 4;
  EXPECT_EQ(h.GetMean(), mean);
  EXPECT_EQ(h.GetRMS(), std::sqrt(std::fabs((0.25 + 3 * 12.25) / 4 - mean * mean)));
}

TEST(Hist1D, EmptyHistogramReportsZeroMeanAndRms)
{
  const rootio::Hist1D h("h", "", 4, 0, 4);
  EXPECT_EQ(h.GetMean(), 0.0);
  EXPECT_EQ(h.GetRMS(), 0.0);
}

// A negative variance from rounding or negative weights is folded to its
// absolute value, never a NaN.
TEST(Hist1D, RmsOfNegativeVarianceIsItsAbsoluteValue)
{
  rootio::Hist1D h("h", "", 4, 0, 4);
  h.SetTsumw(1);
  h.SetTsumwx(2);
  h.SetTsumwx2(3);
  // 3 / 1 - (2 / 1)^2 = -1, whose absolute value has the root 1.
  EXPECT_EQ(h.GetRMS(), 1.0);
}

TEST(Hist1D, BinAccessOutsideTheCellsClampsOrIgnoresAsRootDoes)
{
  rootio::Hist1D h("h", "", 3, 0, 3);
  h.SetBinContent(0, 7);
  h.SetBinContent(4, 9);
  h.SetBinContent(-1, 100);
  h.SetBinContent(5, 100);
  // Reads clamp to the nearest cell, whereas the writes to -1 and 5 above were dropped.
  EXPECT_EQ(h.GetBinContent(-5), 7.0);
  EXPECT_EQ(h.GetBinContent(50), 9.0);
  EXPECT_EQ(h.GetNcells(), 5);
  // Each call counts an entry, as in ROOT, ignored bins included.
  EXPECT_EQ(h.GetEntries(), 4.0);
}

TEST(Hist1D, WeightOtherThanOneStartsKeepingSquaredWeights)
{
  rootio::Hist1D h("h", "", 2, 0, 2);
  h.Fill(0.5);
  h.Fill(0.5);
  EXPECT_TRUE(h.GetSumw2().empty());
  EXPECT_EQ(h.GetBinError(1), std::sqrt(2.0));
  h.Fill(0.5, 3);
  ASSERT_EQ(h.GetSumw2().size(), 4u);
  // The array starts from the contents, 2 after two fills of weight 1, and then takes 3^2 = 9.
  EXPECT_EQ(h.GetSumw2()[1], 2.0 + 9.0);
  EXPECT_EQ(h.GetBinError(1), std::sqrt(11.0));
}

TEST(Hist1D, ResetStatsRecomputesTheSumsFromTheBins)
{
  rootio::Hist1D h("h", "", 2, 0, 2);
  h.SetBinContent(1, 2);
  h.SetBinContent(2, 6);
  EXPECT_EQ(h.GetEntries(), 2.0);
  h.ResetStats();
  EXPECT_EQ(h.GetTsumw(), 8.0);
  EXPECT_EQ(h.GetTsumwx(), 2 * 0.5 + 6 * 1.5);
  EXPECT_EQ(h.GetTsumwx2(), 2 * 0.25 + 6 * 2.25);
  EXPECT_EQ(h.GetEntries(), 8.0);
  EXPECT_EQ(h.GetMean(), 10.0 / 8);
  h.Sumw2();
  h.ResetStats();
  EXPECT_EQ(h.GetTsumw2(), 8.0);
  // Entries become the effective number, the squared sum of weights over the sum of squared
  // weights. Sumw2 seeds the cells with 2 and 6, so this is 64 / 8.
  EXPECT_EQ(h.GetEntries(), 8.0 * 8.0 / 8.0);
  h.SetSumw2({0, 1, 4, 0});
  h.ResetStats();
  EXPECT_EQ(h.GetTsumw2(), 5.0);
  EXPECT_EQ(h.GetEntries(), 64.0 / 5.0);
}

}  // namespace
