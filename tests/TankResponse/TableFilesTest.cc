// SPDX-License-Identifier: BSD-3-Clause
// The table files of the tabulated tank simulator: writing a particle's
// records and reading them back, with the checks of a bad table file.

#include "SimulatorData.h"
#include "TableFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tanksim_test {
namespace {

using TabulatedTankSimulatorNS::PeCDF;

// Takes the record read from a table file as `a` and the one it came from as `b`. Keys, counts,
// the decay probability and the first value of each point must match exactly, while the statistics
// and point probabilities may differ by what printing with six decimals loses. `where` names the
// record as "type:index" in a failure.
void
ExpectSameRecord(const PeCDF& a, const PeCDF& b, const std::string& where)
{
  // A number printed as d.dddddde+xx is off by at most 5e-7 in its mantissa, which is at least 1,
  // so 5e-7 of the value bounds the rounding. NaN is not close to anything, not even NaN, so a
  // record whose `dprobCut` is undefined would fail here.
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
  // Stops before the loop could index past the end of the shorter list.
  ASSERT_EQ(a.cdf.size(), b.cdf.size()) << where;
  for (std::size_t k = 0; k < a.cdf.size(); ++k) {
    EXPECT_EQ(a.cdf[k].first, b.cdf[k].first) << where;
    EXPECT_TRUE(close(a.cdf[k].second, b.cdf[k].second)) << where;
  }
}

TEST(TableFiles, LoadedTablesReproduceTheBuiltOnes)
{
  // A muon node has two records, without and with decay, so 551 nodes give 1102. Electrons and
  // photons have one record for each of their 589 nodes.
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
  // Calls the writer and the reader directly, without the constructor's other steps, so what the
  // file itself carries can be told from what loading derives afterwards.
  Scratch s;
  for (int itype = 0; itype < 3; ++itype) {
    const auto& built = Shared().built->GetTable(itype);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(s.sim->WriteCDFFile(&built));
    // The records start with their keys set and no data, because a record in the file must match
    // the energy, zenith and particle of a node to be accepted.
    std::vector<PeCDF> fresh = Keyed(itype);
    ASSERT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
    // One capture spans both calls, so the comparison below also fixes the order of the two lines
    // and shows that nothing else is printed.
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string path = TablePath(s.dir.GetPath(), itype).string();
    EXPECT_EQ(printed, "Writing " + path + " CDFFileName \nReading " + path + " file \n");
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      // The built tables carry decay probabilities, but the file has no column for them and
      // `ReadCDFFile` alone leaves them at 0. The loaded simulator of the test above has them
      // again, so they are derived after reading.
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
  // One hand-made record is enough, since the writer takes the table as it is and does not ask for
  // the full number of nodes.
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
  // The header ends with 10 and then the number of points, here 2; the 10 stands although the
  // record has fewer points. `dprobCut` has no column. Lines end in a space before the newline,
  // and one more space follows the record, so a change of any blank shows up here.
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
  // With the order reversed, a reader that filled slots by position in the file would put the last
  // node's data into slot 0. The keys have to decide the slot.
  std::reverse(order.begin(), order.end());
  WriteText(TablePath(s.dir.GetPath(), 0), TableText(built, order, "\t  "));
  std::vector<PeCDF> fresh = Keyed(0);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  testing::internal::GetCapturedStdout();
  // The odd stride of 97 visits even and odd indices in turn, so both undecayed and decayed muon
  // records are sampled.
  for (std::size_t k = 0; k < fresh.size(); k += 97)
    EXPECT_EQ(fresh[k].cdf.size(), built[k].cdf.size()) << k;
  EXPECT_EQ(fresh[5].nentries, built[5].nentries);
}

// One way to damage an otherwise valid electron table. `spoil` changes the header fields or points
// of single records before they become text, and `cut` changes the finished text; a case sets one
// and leaves the other empty.
struct BadTable {
  const char* what;
  std::function<void(std::size_t, HeaderFields&)> spoil;
  std::function<std::string(std::string)> cut;  // applied to the whole text
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name instead
// of the raw bytes of the struct.
void
PrintTo(const BadTable& c, std::ostream* os)
{
  *os << c.what;
}

class ReadCDFFileFailure : public testing::TestWithParam<BadTable> {};

// Every case must end in a plain false: no exception, and no output beyond the line announcing the
// file. The same path with an undamaged table is accepted by the round-trip test, so the refusal
// comes from the damage.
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

// Builds a `spoil` function that touches record `target` alone. Both values are captured by copy
// because the returned function outlives this call.
const auto kAt = [](const std::size_t target, auto change) {
  return [target, change](const std::size_t k, HeaderFields& h) {
    if (k == target)
      change(h);
  };
};

// Most damage sits in record 7, with intact records around it. The surplus point count sits in
// record 588, the last one, so the reader meets the end of the file instead of the next header.
// "SlotTwice" turns record 7 into a copy of record 8, which fills slot 8 twice and slot 7 not at
// all although the record count is right. The names become part of the test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadCDFFileFailure,
    testing::Values(BadTable{"TruncatedFile", {}, [](std::string text) { return text.substr(0, text.size() / 2); }},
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
                                   // Keeps the part of the last point before the tab and replaces
                                   // only its probability.
                                   h.points.back() = h.points.back().substr(0, h.points.back().find('\t')) + " nan";
                                 }),
                             {}},
                    BadTable{"PointProbabilityNegative", kAt(7, [](HeaderFields& h) { h.points[2] = "2 -0.25"; }), {}},
                    BadTable{"NegativeEntries", kAt(7, [](HeaderFields& h) { h.nentries = "-60"; }), {}},
                    BadTable{"MoreCutEntriesThanEntries",
                             kAt(7, [](HeaderFields& h) { h.nentriesCut = std::to_string(std::stoi(h.nentries) + 1); }),
                             {}}),
    [](const testing::TestParamInfo<BadTable>& testCase) { return std::string(testCase.param.what); });

// A muon pair is combined with int counts; entries that together pass the
// int range would wrap around.
TEST(ReadCDFFile, MuonPairWhoseEntriesOverflowTogetherIsRefused)
{
  Scratch s;
  const auto& built = Shared().built->GetTable(0);
  // Records 40 and 41 are the two halves of one muon node. Each count fits an int, but their sum
  // of 3000000000 is above the limit of 2147483647, so a check of single records would not notice
  // it.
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
  // The reader stops after the requested number of records, so text behind them does not make the
  // file bad.
  WriteText(TablePath(s.dir.GetPath(), 2), TableText(built, InOrder(built.size()), " ") + "garbage that is never read");
  std::vector<PeCDF> fresh = Keyed(2);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(s.sim->ReadCDFFile(&fresh, static_cast<int>(fresh.size())));
  // A smaller size reads that many records only.
  std::vector<PeCDF> part = Keyed(2);
  // The file is in table order, so ten records fill slots 0 to 9, and slot 10 keeps the zero count
  // it started with.
  EXPECT_TRUE(s.sim->ReadCDFFile(&part, 10));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(part[9].nentries, built[9].nentries);
  EXPECT_EQ(part[10].nentries, 0);
}

TEST(ReadCDFFile, MissingFileIsReported)
{
  Scratch s;
  // Removing a file that does not exist is no error for `fs::remove`, so this line needs no check
  // first.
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
         // The entry inside keeps the directory from being empty, so a plain remove could not
         // clear it out of the way either.
         fs::create_directories(table / "inside");
       }},
      {"no table folder", [](const fs::path& table) { fs::remove_all(table.parent_path()); }},
  };
  for (const auto& c : cases) {
    Scratch s;
    const fs::path path = TablePath(s.dir.GetPath(), 1);
    c.prepare(path);
    // True for the first case and false for the second. The check after the write compares with
    // it, so the writer may neither create a missing folder nor remove an existing one.
    const bool folder = fs::exists(path.parent_path());
    const auto& built = Shared().built->GetTable(1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(s.sim->WriteCDFFile(&built)) << c.what;
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Writing " + path.string() + " CDFFileName \nCould not open " + path.string() + " file \n")
        << c.what;
    EXPECT_EQ(fs::exists(path.parent_path()), folder) << c.what;
    // A failed write must not leave a temporary file next to the table.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp")) << c.what;
  }
}

// The writer gets nothing but the table, so the particle, and with it the file name, has to come
// from the records. Without any record it returns false before announcing a file.
TEST(WriteCDFFile, EmptyTableIsNotWritten)
{
  Scratch s;
  std::vector<PeCDF> none;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(s.sim->WriteCDFFile(&none));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The file holds the two counts but not `dprobCut`, so the reader computes it. For 1 of 4 entries
// that is sqrt(1 * 1 / 4 + 1) / 4, about 0.28. Records with no entries are still written and read
// without failure.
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
