// Records of the tabulated tank simulator: finishing a record from its
// histogram, reading Geant4 result files, writing and reading table files.

#include "SimulatorData.h"
#include "TableFiles.h"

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
  PeCDF r;
  for (const int pe : petots) {
    r.mean += pe;
    r.rms += double(pe) * pe;
    r.nentries += 1;
    if (pe < 10)
      r.nentriesCut += 1;
    auto found = std::find_if(r.prob.begin(), r.prob.end(), [pe](const auto& p) { return p.first == pe; });
    if (found == r.prob.end())
      r.prob.emplace_back(pe, 1.0);
    else
      found->second += 1;
  }
  std::reverse(r.prob.begin(), r.prob.end());
  return r;
}

std::vector<int>
Range(const int from, const int count)
{
  std::vector<int> values;
  for (int k = 0; k < count; ++k)
    values.push_back(from + k);
  return values;
}

const TankResponse&
Sim()
{
  return *Shared().loaded;
}

TEST(SetUpCDFs, OnlyLowCountsGiveTenLowPointsEndingInOneAndNoMedian)
{
  PeCDF r = Gathered({0, 1, 1, 5});
  Sim().SetUpCDFs(r);
  const double expected[10] = {0.25, 0.75, 0.75, 0.75, 0.75, 1, 1, 1, 1, 1};
  ASSERT_EQ(r.cdf.size(), 10u);
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(r.cdf[c].first, c);
    EXPECT_DOUBLE_EQ(r.cdf[c].second, expected[c]) << c;
  }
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
  EXPECT_DOUBLE_EQ(r.dprobCut, 0);
}

TEST(SetUpCDFs, TwentyFiveHighEntriesUseTwoBinsOfTwelve)
{
  PeCDF r = Gathered(Range(10, 25));
  Sim().SetUpCDFs(r);
  // Points after the 12th and 24th entries, and at the last entry.
  ASSERT_EQ(r.cdf.size(), 13u);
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
  for (int k = 0; k < 300; ++k)
    ASSERT_EQ(r.cdf[10 + k], std::make_pair(10 + 10 * k + 9, 10.0 * (k + 1) / 3005)) << k;
  EXPECT_EQ(r.cdf.back(), std::make_pair(3014, 1.0));
  // Ten times as many entries: step 100, still 300 bins.
  PeCDF big = Gathered(Range(10, 30000));
  Sim().SetUpCDFs(big);
  EXPECT_EQ(big.cdf.size(), 10u + 300u);
  EXPECT_EQ(big.cdf[10].first, 10 + 99);
}

TEST(SetUpCDFs, FewHighEntriesEmitAPointEach)
{
  PeCDF r = Gathered({3, 12, 12, 15, 40});
  Sim().SetUpCDFs(r);
  ASSERT_EQ(r.cdf.size(), 13u);
  EXPECT_EQ(r.cdf[10], std::make_pair(12, 0.5));
  EXPECT_EQ(r.cdf[11], std::make_pair(15, 0.75));
  EXPECT_EQ(r.cdf[12], std::make_pair(40, 1.0));
}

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
    EXPECT_EQ(r.median, c.median) << c.values.size();
  }
}

TEST(SetUpCDFs, EmptyRecordKeepsItsCutProbability)
{
  PeCDF r;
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
    for (int k = 0; k < 3; ++k) {
      r.mean += count;
      r.rms += count * count;
      r.nentries += 1;
    }
    r.prob.emplace_back(static_cast<int>(count), 3.0);
    Sim().SetUpCDFs(r);
    EXPECT_EQ(r.rms, 0) << count;
  }
}

// A simulator whose data directory is a scratch folder with the shared
// table files, so that Geant4 files can be put there.
struct Scratch {
  TempDir dir;
  std::unique_ptr<TankResponse> sim;
  Scratch()
  {
    CopyTables(dir.GetPath());
    sim = Quietly(false, dir.GetPath().string());
  }
};

PeCDF
Key(const int itype, const double lke, const double thetaDeg, const int decay = 0)
{
  PeCDF r;
  r.itype = itype;
  r.decayFlag = decay;
  r.lke = lke;
  r.theta_deg = thetaDeg;
  r.theta = thetaDeg * M_PI / 180;
  return r;
}

TEST(ReadG4File, SplitsMuonsByDecayAndFinishesBoth)
{
  Scratch s;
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
  EXPECT_TRUE(s.sim->ReadG4File(r, twin));
  EXPECT_EQ(r.nentries, 2);
  EXPECT_EQ(twin.nentries, 0);
  EXPECT_TRUE(twin.cdf.empty());
}

TEST(ReadG4File, SkipsEntriesOfAnotherNodeWithOneLineEach)
{
  Scratch s;
  const fs::path path = G4Path(s.dir.GetPath(), 2, 0.4, 36);
  WriteText(path,
            "22 36 0 2.5118864 40 0 0 0 0 0 0 0 0 0 0 0 0\n"
            "22 36.2 0 2.5118864 41 0 0 0 0 0 0 0 0 0 0 0 0\n"  // zenith 0.2 off
            "22 36 0 2.6 42 0 0 0 0 0 0 0 0 0 0 0 0\n"          // log10 off by 0.015
            "22 36 0 2.5118864 44 0 0 0 0 0 0 0 0 0 0 0 0\n");
  PeCDF r = Key(2, 0.4, 36), twin = Key(2, 0.4, 36);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadG4File(r, twin));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Reading wrong file \nReading wrong file \n");
  EXPECT_EQ(r.nentries, 2);
  EXPECT_DOUBLE_EQ(r.mean, 42);
}

TEST(ReadG4File, MissingFileIsReportedAndLeavesRecordsUntouched)
{
  Scratch s;
  PeCDF r = Key(0, 0.25, 45), d = Key(0, 0.25, 45, 1);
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
    PeCDF r = Key(0, -1.10, 60), d = Key(0, -1.10, 60, 1);
    testing::internal::CaptureStdout();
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
  EXPECT_DOUBLE_EQ(r.mean, 12.25);
  // Both in one histogram entry: one high point.
  ASSERT_EQ(r.cdf.size(), 11u);
  EXPECT_EQ(r.cdf.back(), std::make_pair(12, 1.0));
}

void
ExpectSameRecord(const PeCDF& a, const PeCDF& b, const std::string& where)
{
  const auto close = [](const double x, const double y) { return std::fabs(x - y) <= 5e-7 * std::fabs(y) + 1e-300; };
  EXPECT_EQ(a.itype, b.itype) << where;
  EXPECT_EQ(a.decayFlag, b.decayFlag) << where;
  EXPECT_EQ(a.lke, b.lke) << where;
  EXPECT_EQ(a.theta_deg, b.theta_deg) << where;
  EXPECT_EQ(a.theta, b.theta) << where;
  EXPECT_EQ(a.nentries, b.nentries) << where;
  EXPECT_EQ(a.nentriesCut, b.nentriesCut) << where;
  EXPECT_TRUE(close(a.mean, b.mean)) << where << " " << a.mean << " " << b.mean;
  EXPECT_TRUE(close(a.rms, b.rms)) << where;
  EXPECT_TRUE(close(a.median, b.median)) << where;
  EXPECT_TRUE(close(a.probCut, b.probCut)) << where;
  EXPECT_TRUE(close(a.dprobCut, b.dprobCut)) << where;
  EXPECT_EQ(a.probDecay, b.probDecay) << where;
  ASSERT_EQ(a.cdf.size(), b.cdf.size()) << where;
  for (std::size_t k = 0; k < a.cdf.size(); ++k) {
    EXPECT_EQ(a.cdf[k].first, b.cdf[k].first) << where;
    EXPECT_TRUE(close(a.cdf[k].second, b.cdf[k].second)) << where;
  }
}

TEST(TableFiles, LoadedTablesReproduceTheBuiltOnes)
{
  for (int itype = 0; itype < 3; ++itype) {
    const auto& built = Shared().built->GetTable(itype);
    const auto& loaded = Shared().loaded->GetTable(itype);
    ASSERT_EQ(built.size(), loaded.size());
    ASSERT_EQ(built.size(), itype == 0 ? 1102u : 589u);
    for (std::size_t k = 0; k < built.size(); ++k)
      ExpectSameRecord(loaded[k], built[k], std::to_string(itype) + ":" + std::to_string(k));
  }
}

TEST(TableFiles, WriteThenReadIntoFreshRecordsRoundTrips)
{
  Scratch s;
  for (int itype = 0; itype < 3; ++itype) {
    const auto& built = Shared().built->GetTable(itype);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.sim->WriteCDFFile(&built));
    std::vector<PeCDF> fresh = Keyed(itype);
    ASSERT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string path = TablePath(s.dir.GetPath(), itype).string();
    EXPECT_EQ(printed, "Writing " + path + " CDFFileName \nReading " + path + " file \n");
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      PeCDF expected = built[k];
      expected.probDecay = 0;  // not stored
      expected.dprobDecay = 0;
      ExpectSameRecord(fresh[k], expected, std::to_string(itype) + ":" + std::to_string(k));
    }
  }
}

TEST(TableFiles, WrittenLayoutIsTheDocumentedOne)
{
  Scratch s;
  std::vector<PeCDF> table(1, Key(2, -1.85, 12));
  table[0].mean = 12.5;
  table[0].rms = 3.25;
  table[0].median = 11;
  table[0].nentries = 4;
  table[0].nentriesCut = 1;
  table[0].probCut = 0.25;
  table[0].cdf = {{0, 1}, {12, 0.5}};
  testing::internal::CaptureStdout();
  ASSERT_TRUE(s.sim->WriteCDFFile(&table));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadText(TablePath(s.dir.GetPath(), 2)),
            "2 0 -1.850000e+00 12.00 1.250000e+01 3.250000e+00 1.100000e+01 4 1 2.500000e-01 10 2 \n"
            "  0  1.000000e+00 \n"
            "  12  5.000000e-01 \n ");
}

TEST(TableFiles, RecordsInAnyOrderAndAnyWhitespaceAreRead)
{
  Scratch s;
  const auto& built = Shared().built->GetTable(0);
  std::vector<std::size_t> order = InOrder(built.size());
  std::reverse(order.begin(), order.end());
  WriteText(TablePath(s.dir.GetPath(), 0), TableText(built, order, "\t  "));
  std::vector<PeCDF> fresh = Keyed(0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  testing::internal::GetCapturedStdout();
  for (std::size_t k = 0; k < fresh.size(); k += 97)
    EXPECT_EQ(fresh[k].cdf.size(), built[k].cdf.size()) << k;
  EXPECT_EQ(fresh[5].nentries, built[5].nentries);
}

struct BadTable {
  const char* what;
  std::function<void(std::size_t, HeaderFields&)> spoil;
  std::function<std::string(std::string)> cut;  // applied to the whole text
};

void
PrintTo(const BadTable& c, std::ostream* os)
{
  *os << c.what;
}

class ReadCDFFileFailure : public testing::TestWithParam<BadTable> {};

TEST_P(ReadCDFFileFailure, ReturnsFalse)
{
  Scratch s;
  const auto& built = Shared().built->GetTable(1);
  std::string text = TableText(built, InOrder(built.size()), " ", GetParam().spoil);
  if (GetParam().cut)
    text = GetParam().cut(text);
  WriteText(TablePath(s.dir.GetPath(), 1), text);
  std::vector<PeCDF> fresh = Keyed(1);
  testing::internal::CaptureStdout();
  const bool read = s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size()));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(read);
  EXPECT_EQ(printed, "Reading " + TablePath(s.dir.GetPath(), 1).string() + " file \n");
}

const auto kAt = [](const std::size_t target, auto change) {
  return [target, change](const std::size_t k, HeaderFields& h) {
    if (k == target)
      change(h);
  };
};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCDFFileFailure,
    testing::Values(BadTable{"TruncatedFile", {}, [](std::string t) { return t.substr(0, t.size() / 2); }},
                    BadTable{"EmptyFile", {}, [](std::string) { return std::string(); }},
                    BadTable{"MalformedHeader", kAt(7, [](HeaderFields& h) { h.mean = "abc"; }), {}},
                    BadTable{"WrongLowPointCount", kAt(7, [](HeaderFields& h) { h.ncut = "9"; }), {}},
                    BadTable{"EnergyOffTheNode", kAt(7, [](HeaderFields& h) { h.lke = "-2.95"; }), {}},
                    BadTable{"ZenithOffTheNode", kAt(7, [](HeaderFields& h) { h.theta = "7.00"; }), {}},
                    BadTable{"OtherParticle", kAt(7, [](HeaderFields& h) { h.itype = "2"; }), {}},
                    BadTable{"UnknownParticle", kAt(7, [](HeaderFields& h) { h.itype = "7"; }), {}},
                    BadTable{"DecayRecordOfElectron", kAt(30, [](HeaderFields& h) { h.decay = "1"; }), {}},
                    BadTable{"MalformedPoint", kAt(7, [](HeaderFields& h) { h.points[3] = "3 x"; }), {}},
                    BadTable{"MorePointsAnnouncedThanGiven",
                             kAt(588, [](HeaderFields& h) { h.nbins = std::to_string(h.points.size() + 2); }),
                             {}},
                    BadTable{
                        "SlotTwice", kAt(7, [](HeaderFields& h) { h = FieldsOf(Shared().built->GetTable(1)[8]); }), {}},
                    // Numbers that would be sampled into NaN answers or wrong counts.
                    BadTable{"MeanNotANumber", kAt(7, [](HeaderFields& h) { h.mean = "nan"; }), {}},
                    BadTable{"SpreadInfinite", kAt(7, [](HeaderFields& h) { h.rms = "inf"; }), {}},
                    BadTable{"MedianNotANumber", kAt(7, [](HeaderFields& h) { h.median = "-nan"; }), {}},
                    BadTable{"CutProbabilityNotANumber", kAt(7, [](HeaderFields& h) { h.probCut = "nan"; }), {}},
                    BadTable{"CutProbabilityAboveOne", kAt(7, [](HeaderFields& h) { h.probCut = "1.5"; }), {}},
                    BadTable{"PointProbabilityNotANumber",
                             kAt(7,
                                 [](HeaderFields& h) {
                                   h.points.back() = h.points.back().substr(0, h.points.back().find('\t')) + " nan";
                                 }),
                             {}},
                    BadTable{"PointProbabilityNegative", kAt(7, [](HeaderFields& h) { h.points[2] = "2 -0.25"; }), {}},
                    BadTable{"NegativeEntries", kAt(7, [](HeaderFields& h) { h.nentries = "-60"; }), {}},
                    BadTable{"MoreCutEntriesThanEntries",
                             kAt(7, [](HeaderFields& h) { h.nentriesCut = std::to_string(std::stoi(h.nentries) + 1); }),
                             {}}),
    [](const testing::TestParamInfo<BadTable>& info) { return std::string(info.param.what); });

// A muon pair is combined with int counts; entries that together pass the
// int range would wrap around.
TEST(ReadCDFFile, MuonPairWhoseEntriesOverflowTogetherIsRefused)
{
  Scratch s;
  const auto& built = Shared().built->GetTable(0);
  const auto huge = [](const std::size_t k, HeaderFields& h) {
    if (k == 40 || k == 41)
      h.nentries = "1500000000";
  };
  WriteText(TablePath(s.dir.GetPath(), 0), TableText(built, InOrder(built.size()), " ", huge));
  std::vector<PeCDF> fresh = Keyed(0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  testing::internal::GetCapturedStdout();
}

TEST(ReadCDFFile, ExtraRecordsBeyondTheSizeAreNotRead)
{
  Scratch s;
  const auto& built = Shared().built->GetTable(2);
  WriteText(TablePath(s.dir.GetPath(), 2), TableText(built, InOrder(built.size()), " ") + "garbage that is never read");
  std::vector<PeCDF> fresh = Keyed(2);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  // A smaller size reads that many records only.
  std::vector<PeCDF> part = Keyed(2);
  EXPECT_TRUE(s.sim->ReadCDFFile(&part, 10));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(part[9].nentries, built[9].nentries);
  EXPECT_EQ(part[10].nentries, 0);
}

TEST(ReadCDFFile, MissingFileIsReported)
{
  Scratch s;
  fs::remove(TablePath(s.dir.GetPath(), 0));
  std::vector<PeCDF> fresh = Keyed(0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Could not open " + TablePath(s.dir.GetPath(), 0).string() + " file \n");
}

TEST(WriteCDFFile, PlaceThatCannotBeOpenedIsReportedAndNothingIsMade)
{
  const struct {
    const char* what;
    std::function<void(const fs::path& table)> prepare;
  } cases[] = {
      {"a directory in the table's place",
       [](const fs::path& table) {
         fs::remove(table);
         fs::create_directories(table / "inside");
       }},
      {"no table folder", [](const fs::path& table) { fs::remove_all(table.parent_path()); }},
  };
  for (const auto& c : cases) {
    Scratch s;
    const fs::path path = TablePath(s.dir.GetPath(), 1);
    c.prepare(path);
    const bool folder = fs::exists(path.parent_path());
    const auto& built = Shared().built->GetTable(1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.sim->WriteCDFFile(&built)) << c.what;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Writing " + path.string() + " CDFFileName \nCould not open " + path.string() + " file \n")
        << c.what;
    EXPECT_EQ(fs::exists(path.parent_path()), folder) << c.what;
    EXPECT_FALSE(fs::exists(path.string() + ".tmp")) << c.what;
  }
}

TEST(WriteCDFFile, EmptyTableIsNotWritten)
{
  Scratch s;
  std::vector<PeCDF> none;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.sim->WriteCDFFile(&none));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(ReadCDFFile, CutErrorIsTheRatioErrorOfTheStoredCountsEvenWithoutEntries)
{
  Scratch s;
  std::vector<PeCDF> table = Keyed(2);
  table[3].nentries = 4;
  table[3].nentriesCut = 1;
  table[3].probCut = 0.25;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(s.sim->WriteCDFFile(&table));
  std::vector<PeCDF> fresh = Keyed(2);
  ASSERT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(fresh[3].dprobCut, s.sim->ErrorRatio(1, 4));
  // 0 of 0 entries: the error of 0/0 is undefined.
  EXPECT_TRUE(std::isnan(fresh[0].dprobCut));
}

}  // namespace
}  // namespace tanksim_test
