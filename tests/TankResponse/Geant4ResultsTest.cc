// SPDX-License-Identifier: BSD-3-Clause
// The Geant4-result reader of the tabulated tank simulator: a node's result
// file read into its records, and a record finished from its histogram.

#include "SimulatorData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tanksim_test {
namespace {

using TabulatedTankSimulatorNS::PeCDF;

// A record gathered from photoelectron numbers as the Geant4 reader does,
// with the histogram deliberately out of order.
PeCDF
Gathered(const std::vector<int>& petots)
{
  // Until SetUpCDFs finishes the record, mean holds the plain sum and rms the sum of squares.
  PeCDF r;
  for (const int pe : petots) {
    r.mean += pe;
    // The cast comes before the product, which could overflow int.
    r.rms += double(pe) * pe;
    r.nentries += 1;
    if (pe < 10)
      r.nentriesCut += 1;
    // Equal counts share one histogram entry, so prob holds pairs of a count and its number of
    // occurrences.
    auto found = std::find_if(r.prob.begin(), r.prob.end(), [pe](const auto& p) { return p.first == pe; });
    if (found == r.prob.end())
      r.prob.emplace_back(pe, 1.0);
    else
      found->second += 1;
  }
  std::reverse(r.prob.begin(), r.prob.end());
  return r;
}

// Range(10, 25) gives 10 to 34, each once.
std::vector<int>
Range(const int from, const int count)
{
  std::vector<int> values;
  for (int k = 0; k < count; ++k)
    values.push_back(from + k);
  return values;
}

// The tests share one loaded simulator and hand SetUpCDFs a record of their own to work on.
const TankResponse&
Sim()
{
  return *Shared().loaded;
}

TEST(SetUpCDFs, OnlyLowCountsGiveTenLowPointsEndingInOneAndNoMedian)
{
  PeCDF r = Gathered({0, 1, 1, 5});
  Sim().SetUpCDFs(r);
  // One of four entries is 0 and three are at most 1, so the curve stays at 0.75 until the 5
  // brings it to 1.
  const double expected[10] = {0.25, 0.75, 0.75, 0.75, 0.75, 1, 1, 1, 1, 1};
  ASSERT_EQ(r.cdf.size(), 10u);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(r.cdf[c].first, c);
    EXPECT_DOUBLE_EQ(r.cdf[c].second, expected[c]) << c;
  }
  // Zero stands for no median, as no count reaches 10.
  EXPECT_EQ(r.median, 0);
  EXPECT_DOUBLE_EQ(r.probCut, 1);
  EXPECT_DOUBLE_EQ(r.mean, 7.0 / 4);
  EXPECT_TRUE(r.prob.empty());
}

TEST(SetUpCDFs, NoLowCountsGiveZeroLowPoints)
{
  PeCDF r = Gathered({10, 20});
  Sim().SetUpCDFs(r);
  ASSERT_EQ(r.cdf.size(), 12u);
  for (int c = 0; c < 10; ++c)
    EXPECT_EQ(r.cdf[c].second, 0.0);
  // Mean 15, population variance 25, times (n-1)/n.
  EXPECT_DOUBLE_EQ(r.mean, 15);
  EXPECT_DOUBLE_EQ(r.rms, std::sqrt(12.5));
  EXPECT_EQ(r.cdf[10], std::make_pair(10, 0.5));
  EXPECT_EQ(r.cdf[11], std::make_pair(20, 1.0));
  EXPECT_DOUBLE_EQ(r.probCut, 0);
  // With no entry below 10 the cut probability is zero, and so is its error.
  EXPECT_DOUBLE_EQ(r.dprobCut, 0);
}

TEST(SetUpCDFs, TwentyFiveHighEntriesUseTwoBinsOfTwelve)
{
  PeCDF r = Gathered(Range(10, 25));
  Sim().SetUpCDFs(r);
  // Points after the 12th and 24th entries, and at the last entry.
  ASSERT_EQ(r.cdf.size(), 13u);
  // The counts start at 10, so the 12th is 21 and the 24th is 33. The 25th is left over from the
  // two full bins and gets the closing point.
  EXPECT_EQ(r.cdf[10], std::make_pair(21, 12.0 / 25));
  EXPECT_EQ(r.cdf[11], std::make_pair(33, 24.0 / 25));
  EXPECT_EQ(r.cdf[12], std::make_pair(34, 1.0));
}

TEST(SetUpCDFs, ManyHighEntriesAreCappedAtThreeHundredBins)
{
  // 3005 distinct counts: 300 bins, step 3005/300 = 10.
  PeCDF r = Gathered(Range(10, 3005));
  Sim().SetUpCDFs(r);
  ASSERT_EQ(r.cdf.size(), 10u + 301u);
  // Point k closes bin k: the first is count 19 at 10/3005 and the last is 3009 at 3000/3005. The
  // five entries left over need the extra 301st point at 3014.
  for (int k = 0; k < 300; ++k)
    ASSERT_EQ(r.cdf[10 + k], std::make_pair(10 + 10 * k + 9, 10.0 * (k + 1) / 3005)) << k;
  EXPECT_EQ(r.cdf.back(), std::make_pair(3014, 1.0));
  // Ten times as many entries: step 100, still 300 bins.
  PeCDF big = Gathered(Range(10, 30000));
  Sim().SetUpCDFs(big);
  // Here 300 steps of 100 use up all 30000 entries, so no extra point follows.
  EXPECT_EQ(big.cdf.size(), 10u + 300u);
  EXPECT_EQ(big.cdf[10].first, 10 + 99);
}

TEST(SetUpCDFs, FewHighEntriesEmitAPointEach)
{
  PeCDF r = Gathered({3, 12, 12, 15, 40});
  Sim().SetUpCDFs(r);
  ASSERT_EQ(r.cdf.size(), 13u);
  // High points are fractions of the high entries alone: two of the four are 12, which gives 0.5
  // although the record has five entries. The repeated 12 makes a single point.
  EXPECT_EQ(r.cdf[10], std::make_pair(12, 0.5));
  EXPECT_EQ(r.cdf[11], std::make_pair(15, 0.75));
  EXPECT_EQ(r.cdf[12], std::make_pair(40, 1.0));
}

// Unlike the high points of the curve, the median counts the low entries too, yet it is only ever
// a count of 10 or more, or zero.
TEST(SetUpCDFs, MedianIsTheFirstHighCountPassingHalfOfAllEntries)
{
  struct Case {
    std::vector<int> values;
    double median;
  } cases[] = {{{1, 11, 12, 13, 14}, 12},          // (1 + 2)/5 > 0.5 at 12
               {{1, 2, 3, 4, 11, 12}, 11},         // low entries pass half: first high count
               {{10, 11, 12, 13}, 12},             // 3/4 at 12, 2/4 not above half
               {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0}};  // no high counts
  for (const Case& c : cases) {
    PeCDF r = Gathered(c.values);
    Sim().SetUpCDFs(r);
    // The number of values differs in each case and so identifies the one that failed.
    EXPECT_EQ(r.median, c.median) << c.values.size();
  }
}

TEST(SetUpCDFs, EmptyRecordKeepsItsCutProbability)
{
  PeCDF r;
  // With no entries there is nothing to compute the probability from, so values set beforehand
  // must survive. Mean and rms must come out as zero and not as NaN from a division by zero.
  r.probCut = 0.25;
  r.dprobCut = 0.125;
  Sim().SetUpCDFs(r);
  EXPECT_EQ(r.mean, 0);
  EXPECT_EQ(r.rms, 0);
  EXPECT_EQ(r.probCut, 0.25);
  EXPECT_EQ(r.dprobCut, 0.125);
  ASSERT_EQ(r.cdf.size(), 10u);
  for (const auto& point : r.cdf)
    EXPECT_EQ(point.second, 0.0);
}

// Found by fuzzing: three entries of 0.1 photoelectrons, or of the largest
// int, sum to squares that round so that the variance lies a rounding step
// below zero; its root was NaN, which the written table could not load.
TEST(SetUpCDFs, EqualCountsGiveZeroSpreadNotNaN)
{
  for (const double count : {0.1, 2147483647.0}) {
    PeCDF r;
    // The sums are built by hand because Gathered takes whole numbers and could not hold 0.1.
    for (int k = 0; k < 3; ++k) {
      r.mean += count;
      r.rms += count * count;
      r.nentries += 1;
    }
    // The histogram key is the integer part, 0 for 0.1; the largest int still fits.
    r.prob.emplace_back(static_cast<int>(count), 3.0);
    Sim().SetUpCDFs(r);
    // NaN equals nothing, so this comparison fails on it as well.
    EXPECT_EQ(r.rms, 0) << count;
  }
}

TEST(ReadG4File, SplitsMuonsByDecayAndFinishesBoth)
{
  Scratch s;
  // The second number of each pair is the decay flag: 5, 30 and 30 go to r, and 50 and 8 to d.
  WriteG4File(s.dir.GetPath(), 0, -1.85, 12, {{5, 0}, {30, 0}, {30, 0}, {50, 1}, {8, 1}});
  PeCDF r = Key(0, -1.85, 12), d = Key(0, -1.85, 12, 1);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadG4File(r, d));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(r.nentries, 3);
  EXPECT_EQ(r.nentriesCut, 1);
  EXPECT_DOUBLE_EQ(r.mean, 65.0 / 3);
  EXPECT_EQ(d.nentries, 2);
  EXPECT_DOUBLE_EQ(d.mean, 29);
  // Ten low points plus one for the two equal entries of 30.
  EXPECT_EQ(r.cdf.size(), 11u);
  EXPECT_EQ(r.cdf[10], std::make_pair(30, 1.0));
  EXPECT_EQ(d.cdf.size(), 11u);
  EXPECT_TRUE(r.prob.empty());
  EXPECT_TRUE(d.prob.empty());
}

TEST(ReadG4File, ElectronsIgnoreTheDecayColumn)
{
  Scratch s;
  WriteG4File(s.dir.GetPath(), 1, -3.0, 88, {{5, 1}, {20, 1}});
  PeCDF r = Key(1, -3.0, 88), twin = Key(1, -3.0, 88);
  // Both flags are 1, yet both entries go to the first record. The second is not even finished, as
  // its empty curve shows.
  EXPECT_TRUE(s.sim->ReadG4File(r, twin));
  EXPECT_EQ(r.nentries, 2);
  EXPECT_EQ(twin.nentries, 0);
  EXPECT_TRUE(twin.cdf.empty());
}

TEST(ReadG4File, SkipsEntriesOfAnotherNodeWithOneLineEach)
{
  Scratch s;
  const fs::path path = G4Path(s.dir.GetPath(), 2, 0.4, 36);
  // The second column is the zenith angle, the fourth the energy and the fifth the photoelectron
  // count. The energy 2.5118864 has the decimal logarithm 0.4 of the node.
  WriteText(path,
            "22 36 0 2.5118864 40 0 0 0 0 0 0 0 0 0 0 0 0\n"
            "22 36.2 0 2.5118864 41 0 0 0 0 0 0 0 0 0 0 0 0\n"  // zenith 0.2 off
            "22 36 0 2.6 42 0 0 0 0 0 0 0 0 0 0 0 0\n"          // log10 off by 0.015
            "22 36 0 2.5118864 44 0 0 0 0 0 0 0 0 0 0 0 0\n");
  PeCDF r = Key(2, 0.4, 36), twin = Key(2, 0.4, 36);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadG4File(r, twin));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading wrong file \nReading wrong file \n");
  // Only the counts 40 and 44 remain, with mean 42. Skipped entries do not make the read fail.
  EXPECT_EQ(r.nentries, 2);
  EXPECT_DOUBLE_EQ(r.mean, 42);
}

TEST(ReadG4File, MissingFileIsReportedAndLeavesRecordsUntouched)
{
  Scratch s;
  PeCDF r = Key(0, 0.25, 45), d = Key(0, 0.25, 45, 1);
  // A value set beforehand shows whether a failed open resets the record.
  r.mean = 3;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.sim->ReadG4File(r, d));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not open " + s.dir.GetPath().string() + "/g4files-2010/muon/ke0.25_to45.dat file \n");
  EXPECT_EQ(r.mean, 3);
  EXPECT_TRUE(r.cdf.empty());
  EXPECT_TRUE(d.cdf.empty());
}

TEST(ReadG4File, EmptyShortOrUnusableEntriesAreReadErrors)
{
  const struct {
    const char* what;
    const char* text;
    // Entries summed before the bad one was met.
    int gathered;
  } cases[] = {
      {"empty file", "", 0},
      {"short entry", "13 60 0 0.0794328 12 0 0 0 0 0 0 0 0 0 0 0 0\n13 60 0 0.0794328 14 0 0 0\n", 1},
      {"not a number", "13 60 0 0.0794328 xx 0 0 0 0 0 0 0 0 0 0 0 0\n", 0},
      {"count beyond int", "13 60 0 0.0794328 1e12 0 0 0 0 0 0 0 0 0 0 0 0\n", 0},
      {"count nan", "13 60 0 0.0794328 nan 0 0 0 0 0 0 0 0 0 0 0 0\n", 0},
      {"negative count", "13 60 0 0.0794328 12 0 0 0 0 0 0 0 0 0 0 0 0\n13 60 0 0.0794328 -3 0 0 0 0 0 0 0 0 0 0 0 0\n",
       1},
      // Not numbers: a corrupt file rather than entries of another node.
      {"zenith nan", "13 nan 0 0.0794328 12 0 0 0 0 0 0 0 0 0 0 0 0\n", 0},
      {"energy inf", "13 60 0 inf 12 0 0 0 0 0 0 0 0 0 0 0 0\n", 0},
  };
  Scratch s;
  for (const auto& c : cases) {
    const fs::path path = G4Path(s.dir.GetPath(), 0, -1.10, 60);
    WriteText(path, c.text);
    // Fresh records in each pass keep the sums of one case out of the next.
    PeCDF r = Key(0, -1.10, 60), d = Key(0, -1.10, 60, 1);
    testing::internal::CaptureStdout();
    // The return value is the same as for a missing file; only the printed line tells the two
    // apart.
    EXPECT_FALSE(s.sim->ReadG4File(r, d)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error reading " + path.string() + " file \n") << c.what;
    // Sums so far stay; nothing is finished.
    EXPECT_EQ(r.nentries, c.gathered) << c.what;
    EXPECT_TRUE(r.cdf.empty()) << c.what;
    EXPECT_TRUE(r.prob.empty()) << c.what;
  }
}

TEST(ReadG4File, FractionalCountsAreKeptAsTheirIntegerPart)
{
  Scratch s;
  WriteText(G4Path(s.dir.GetPath(), 1, 1.0, 0),
            "11 0 0 10 12.5 0 0 0 0 0 0 0 0 0 0 0 0\n11 0 0 10 12 0 0 0 0 0 0 0 0 0 0 0 0\n");
  PeCDF r = Key(1, 1.0, 0), twin = Key(1, 1.0, 0);
  EXPECT_TRUE(s.sim->ReadG4File(r, twin));
  EXPECT_EQ(r.nentries, 2);
  // The mean uses the full values, (12.5 + 12)/2, while the histogram keeps 12 for both.
  EXPECT_DOUBLE_EQ(r.mean, 12.25);
  // Both in one histogram entry: one high point.
  ASSERT_EQ(r.cdf.size(), 11u);
  EXPECT_EQ(r.cdf.back(), std::make_pair(12, 1.0));
}

}  // namespace
}  // namespace tanksim_test
