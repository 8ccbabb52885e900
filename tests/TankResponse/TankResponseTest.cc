// SPDX-License-Identifier: BSD-3-Clause
// The tabulated tank simulator as a whole: load and build mode, the exit on
// unreadable or unwritable tables, decay probabilities, record lookup, the
// particle names and the tank's constants.

#include "SimulatorData.h"
#include "TableFiles.h"

#include <utl/NoDataForModelException.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace tanksim_test {
namespace {

using TabulatedTankSimulatorNS::PeCDF;

// Runs `body` in a child whose standard output goes to standard error, so
// that the death-test matcher sees what the simulator printed.
#define EXPECT_EXIT_ONE_PRINTING(body, pattern) \
  EXPECT_EXIT(                                  \
      {                                         \
        std::fflush(stdout);                    \
        dup2(2, 1);                             \
        body;                                   \
      },                                        \
      testing::ExitedWithCode(1), pattern)

// The pattern is a regular expression, where a bare bar would mean "or", hence the escape. The
// tests append this text to the lines expected before it, which also checks that the message
// follows them directly.
const char* const kSevere = "Severe problem initializing TankResponse \\| Failed reading/writing CDF Files";

// The child is forked (the default style), so it sees the same
// temporary directories as the test that made them.
class Construction : public testing::Test {};

// The severe message comes right after the muon line, so loading gives up at the first missing
// table and does not try the other two.
TEST_F(Construction, LoadWithoutTableFilesExitsWithStatusOne)
{
  TempDir dir;
  const std::string d = dir.GetPath().string();
  EXPECT_EXIT_ONE_PRINTING(TankResponse(false, d), "Could not open " + d + "/cdffiles-2010/muon.dat file \n" + kSevere);
}

TEST_F(Construction, LoadWithABrokenLaterTableExitsAfterReadingTheEarlierOnes)
{
  TempDir dir;
  CopyTables(dir.GetPath());
  const std::string text = ReadText(TablePath(dir.GetPath(), 2));
  // Cutting the last 100 characters damages only the end of the photon table, the last of the
  // three to be read. All three reading lines must therefore appear before the exit.
  WriteText(TablePath(dir.GetPath(), 2), text.substr(0, text.size() - 100));
  const std::string d = dir.GetPath().string();
  EXPECT_EXIT_ONE_PRINTING(TankResponse(false, d), "Reading " + d + "/cdffiles-2010/muon.dat file \nReading " + d +
                                                       "/cdffiles-2010/electron.dat file \nReading " + d +
                                                       "/cdffiles-2010/gamma.dat file \n" + kSevere);
}

// Load reports what the constructor would exit for, and the process goes on.
TEST_F(Construction, LoadThrowsInsteadOfExiting)
{
  // GoogleTest allows one capture of standard output at a time and aborts on a second, so the
  // shared data may not be built for the first time inside the capture below.
  Shared();  // built first: it captures the standard output itself
  TempDir missing;
  testing::internal::CaptureStdout();
  // A missing table and an unreadable one are told apart by exception type: this one carries the
  // system's error code and the path, so a caller can see which file is absent.
  try {
    TankResponse::Load(missing.GetPath().string());
    ADD_FAILURE() << "no exception for a folder without tables";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    EXPECT_EQ(error.path1(), missing.GetPath() / "cdffiles-2010/muon.dat");
  }

  TempDir truncated;
  CopyTables(truncated.GetPath());
  const std::string text = ReadText(TablePath(truncated.GetPath(), 1));
  WriteText(TablePath(truncated.GetPath(), 1), text.substr(0, text.size() / 2));
  // The file opens here but its contents are refused, so the exception is the library's own and
  // names the table. `ADD_FAILURE` does not throw, so a missing exception is recorded and the test
  // goes on.
  try {
    TankResponse::Load(truncated.GetPath().string());
    ADD_FAILURE() << "no exception for a truncated electron table";
  } catch (const utl::NoDataForModelException& error) {
    EXPECT_NE(std::string(error.what())
                  .find("cannot read the table file " + truncated.GetPath().string() + "/cdffiles-2010/electron.dat"),
              std::string::npos)
        << error.what();
  }
  testing::internal::GetCapturedStdout();

  // The constructor's result is the reference: both ways of loading the same files must give
  // identical points.
  const auto loaded = Quietly(false, Shared().dir.GetPath().string());
  testing::internal::CaptureStdout();
  const auto viaLoad = TankResponse::Load(Shared().dir.GetPath().string());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(viaLoad->GetTable(0).at(40).cdf, loaded->GetTable(0).at(40).cdf);
}

// An empty name must not turn into "/cdffiles-2010" at the root of the file system, so the
// expected path has no leading slash. The change of directory happens in the child and leaves the
// test process where it was; status 2 keeps a failed `chdir` apart from the expected status 1.
TEST_F(Construction, EmptyDirectoryMeansTheWorkingDirectory)
{
  TempDir dir;
  const std::string d = dir.GetPath().string();
  EXPECT_EXIT_ONE_PRINTING(
      {
        if (chdir(d.c_str()) != 0)
          std::exit(2);
        TankResponse(false, "");
      },
      "Could not open cdffiles-2010/muon.dat file \n");
}

TEST_F(Construction, DirectoryGetsOneSlashAppended)
{
  TempDir dir;
  // The name already ends in a slash, and the simulator adds its own without looking, so the
  // printed path has two in a row.
  const std::string d = dir.GetPath().string() + "/data/";
  EXPECT_EXIT_ONE_PRINTING(TankResponse(false, d), "Could not open " + d + "/cdffiles-2010/muon.dat file \n");
}

TEST_F(Construction, BuildWhereTablesCannotBeWrittenExitsWithStatusOne)
{
  TempDir dir;
  // A regular file under the folder's name makes it impossible to open a table below it. There are
  // no Geant4 results either, yet the build still gets as far as writing, because missing nodes do
  // not stop it.
  WriteText(dir.GetPath() / "cdffiles-2010", "a file where the table folder should be");
  const std::string d = dir.GetPath().string();
  EXPECT_EXIT_ONE_PRINTING(TankResponse(true, d), "Writing " + d +
                                                      "/cdffiles-2010/muon.dat CDFFileName \nCould not open " + d +
                                                      "/cdffiles-2010/muon.dat file \n" + kSevere);
}

TEST_F(Construction, BuildWithoutTheTableFolderExitsWithStatusOne)
{
  TempDir dir;
  // One muon node at log10(E) = 0.25 and 45 degrees, with a single entry of 30 that did not decay.
  WriteG4File(dir.GetPath(), 0, 0.25, 45, {{30, 0}});
  const std::string d = dir.GetPath().string();
  EXPECT_EXIT_ONE_PRINTING(TankResponse(true, d), "Writing " + d +
                                                      "/cdffiles-2010/muon.dat CDFFileName \nCould not open " + d +
                                                      "/cdffiles-2010/muon.dat file \n" + kSevere);
  // The build runs in the child but on the same directory, so the parent can see that no table
  // folder was made.
  EXPECT_FALSE(fs::exists(dir.GetPath() / "cdffiles-2010"));
}

TEST_F(Construction, PathsLongerThanTwoHundredBytesWork)
{
  TempDir dir;
  fs::path deep = dir.GetPath();
  for (int k = 0; k < 6; ++k)
    deep /= std::string(50, 'a' + k);
  CopyTables(deep);
  std::string printed;
  const auto sim = Quietly(false, deep.string(), &printed);
  EXPECT_GT(deep.string().size(), 300u);
  EXPECT_NE(printed.find("Reading " + deep.string() + "/cdffiles-2010/gamma.dat file \n"), std::string::npos);
  EXPECT_EQ(sim->GetTable(2).at(100).nentries, Shared().built->GetTable(2).at(100).nentries);
}

TEST_F(Construction, LoadModePrintsOneReadingLinePerTable)
{
  std::string printed;
  Quietly(false, Shared().dir.GetPath().string(), &printed);
  const std::string d = Shared().dir.GetPath().string();
  // Equality, not a search: loading prints these three lines in this order and nothing more.
  EXPECT_EQ(printed, "Reading " + d + "/cdffiles-2010/muon.dat file \nReading " + d +
                         "/cdffiles-2010/electron.dat file \nReading " + d + "/cdffiles-2010/gamma.dat file \n");
}

// A data directory with one muon node only: 900 muons that did not decay
// and 100 that did, at log10(E) = 0.25 and 45 degrees.
struct OneNode {
  // Declared before `sim`, so the directory is destroyed after the simulator that was built from
  // it.
  TempDir dir;
  std::unique_ptr<TankResponse> sim;
  std::string printed;
  std::vector<double> stayed, decayed;
  OneNode()
  {
    std::vector<G4Entry> entries;
    for (int k = 0; k < 1000; ++k) {
      // One k in ten decays, which makes 100 of 1000. Decayed entries run from 20 to 56 and the
      // others from 5 to 94, so all entries below the cut of 10 belong to the undecayed record.
      const bool decays = k % 10 == 3;
      const double pe = decays ? 20 + k % 37 : 5 + (k * 7) % 90;
      (decays ? decayed : stayed).push_back(pe);
      entries.push_back({pe, decays ? 1 : 0});
    }
    WriteG4File(dir.GetPath(), 0, 0.25, 45, entries);
    sim = Quietly(true, dir.GetPath().string(), &printed);
  }
  // Two records per node and 19 zenith angles per energy. Energies start at -2.00 in steps of
  // 0.15, so row 15 is 0.25, and column 4 is 45 degrees: 2 * (15 * 19 + 4) = 578, the undecayed
  // record. The decayed one follows at 579.
  static int Index() { return 2 * (15 * 19 + 4); }
};

TEST_F(Construction, BuildModeReportsMissingNodesAndKeepsThemEmpty)
{
  OneNode node;
  const std::string d = node.dir.GetPath().string();
  // Absent nodes are reported and skipped. Checking one file near the start of the muons and one
  // of the photons shows that the build went on through the particles.
  EXPECT_NE(node.printed.find("Could not open " + d + "/g4files-2010/muon/ke-1.85_to12.dat file \n"),
            std::string::npos);
  EXPECT_NE(node.printed.find("Could not open " + d + "/g4files-2010/gamma/ke2.00_to88.dat file \n"),
            std::string::npos);
  EXPECT_NE(node.printed.find("Writing " + d + "/cdffiles-2010/electron.dat CDFFileName \n"), std::string::npos);
  const auto& muons = node.sim->GetTable(0);
  EXPECT_EQ(muons.at(0).nentries, 0);
  EXPECT_TRUE(muons.at(0).cdf.empty());
  EXPECT_EQ(muons.at(OneNode::Index()).nentries, 900);
  EXPECT_EQ(muons.at(OneNode::Index() + 1).nentries, 100);
  EXPECT_EQ(muons.at(OneNode::Index() + 1).decayFlag, 1);
  // The written tables load back to the same records.
  const auto loaded = Quietly(false, d);
  // The points went through text with six decimals, so their probabilities agree only to 5e-7 of
  // their value.
  const auto& back = loaded->GetTable(0).at(OneNode::Index()).cdf;
  const auto& own = muons.at(OneNode::Index()).cdf;
  ASSERT_EQ(back.size(), own.size());
  for (std::size_t k = 0; k < own.size(); ++k) {
    EXPECT_EQ(back[k].first, own[k].first);
    EXPECT_NEAR(back[k].second, own[k].second, 5e-7 * own[k].second);
  }
  // Exact although the file does not hold it: loading computes it again from the entry counts,
  // which are stored without loss.
  EXPECT_EQ(loaded->GetTable(0).at(OneNode::Index()).probDecay, muons.at(OneNode::Index()).probDecay);
}

TEST_F(Construction, DecayProbabilityOfAPairIsSharedByBothRecords)
{
  OneNode node;
  const auto& muons = node.sim->GetTable(0);
  const double dprob = node.sim->ErrorRatio(100, 1000);
  // The probability belongs to the node, not to one of its records: 100 decayed of 900 + 100
  // entries, written into both.
  for (const int k : {OneNode::Index(), OneNode::Index() + 1}) {
    EXPECT_DOUBLE_EQ(muons.at(k).probDecay, 0.1);
    EXPECT_DOUBLE_EQ(muons.at(k).dprobDecay, dprob);
  }
  // A pair without entries.
  EXPECT_EQ(muons.at(2).probDecay, 0);
  // Records 2 and 3 form a node without a result file. Both values stay 0 there instead of
  // becoming the NaN of 0/0.
  EXPECT_EQ(muons.at(3).dprobDecay, 0);
}

// An empty list gives 0/0, which is NaN, so callers pass at least one value.
double
MeanOf(const std::vector<double>& v)
{
  double s = 0;
  for (const double x : v)
    s += x;
  return s / v.size();
}

// The simulator combines a pair from the stored count, mean and rms of its two records. The
// expected numbers are computed here from the single entries instead, so the test does not repeat
// the formula it checks.
TEST_F(Construction, CombinedMuonRecordHasTheStatisticsOfAllEntries)
{
  OneNode node;
  std::vector<double> all = node.stayed;
  all.insert(all.end(), node.decayed.begin(), node.decayed.end());
  const double mean = MeanOf(all);
  double squares = 0;
  for (const double x : all)
    squares += (x - mean) * (x - mean);
  const double n = all.size();
  // The table's rms is the population variance times (n - 1) / n, under the root. For 1000 entries
  // that is a factor of 0.999, far outside the tolerance used below, so leaving it out would fail.
  const double rms = std::sqrt(squares / n * (n - 1) / n);
  int cut = 0;
  // An entry counts as cut when it lies strictly below 10.
  for (const double x : all)
    cut += x < 10;

  testing::internal::CaptureStdout();
  const PeCDF combined = node.sim->GetCDF(0, OneNode::Index(), true);
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(combined.nentries, 1000);
  EXPECT_EQ(combined.nentriesCut, cut);
  EXPECT_NEAR(combined.mean, mean, 1e-12 * mean);
  EXPECT_NEAR(combined.rms, rms, 1e-9 * rms);
  EXPECT_DOUBLE_EQ(combined.probCut, cut / 1000.0);
  EXPECT_DOUBLE_EQ(combined.dprobCut, node.sim->ErrorRatio(cut, 1000));
  // Keys and points stay those of the non-decay record.
  const PeCDF& own = node.sim->GetTable(0).at(OneNode::Index());
  // Only the counts, mean, rms and cut probability are combined. A caller that samples the points
  // of a combined record still gets the undecayed distribution.
  EXPECT_EQ(combined.cdf, own.cdf);
  EXPECT_EQ(combined.decayFlag, 0);
  EXPECT_EQ(combined.median, own.median);

  // `GetCDF` also prints a line, and its statistics are those of the combined record, not of the
  // one stored at the index.
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "muon (0) log(ke)=0.25  theta=45  mean=%e rms=%e  nentries=1000  pcut=%e  pdecay=%e \n", combined.mean,
                combined.rms, combined.probCut, 0.1);
  EXPECT_EQ(line, expected);
}

TEST_F(Construction, CombiningARecordOfOneEntryCountsItsSquare)
{
  TempDir dir;
  // The decayed record holds only the 50, whose own spread is zero, but its distance from the
  // joint mean of 40 still has to count. The squares are 100 + 0 + 100, the variance is 200/3, and
  // the rms comes to about 6.67.
  WriteG4File(dir.GetPath(), 0, 0.25, 45, {{30, 0}, {40, 0}, {50, 1}});
  const auto sim = Quietly(true, dir.GetPath().string());
  testing::internal::CaptureStdout();
  const PeCDF combined = sim->GetCDF(0, OneNode::Index(), true);
  testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(combined.mean, 40);
  // Population variance 200/3, times 2/3.
  EXPECT_NEAR(combined.rms, std::sqrt(200.0 / 3 * 2 / 3), 1e-12);
}

TEST_F(Construction, CombiningAPairWithoutEntriesGivesUndefinedStatistics)
{
  OneNode node;
  testing::internal::CaptureStdout();
  const PeCDF combined = node.sim->GetCDF(0, 2, true);
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(combined.nentries, 0);
  EXPECT_EQ(combined.nentriesCut, 0);
  EXPECT_TRUE(std::isnan(combined.mean));
  EXPECT_TRUE(std::isnan(combined.rms));
  EXPECT_TRUE(std::isnan(combined.probCut));
  EXPECT_TRUE(std::isnan(combined.dprobCut));
  // NaN may be printed with or without a sign, so the expected line is formatted from the NaN the
  // simulator returned. The decay probability in the same line is 0, as stored for an empty pair.
  const double undefined = combined.mean;
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "muon (0) log(ke)=-2.00  theta=12  mean=%e rms=%e  nentries=0  pcut=%e  pdecay=%e \n", undefined,
                combined.rms, combined.probCut, 0.0);
  EXPECT_EQ(line, expected);
}

// Combining simply adds the record after the given index and does not check that the index is
// even. Index 1 is the decayed half of the node at 0 degrees, and index 2 already belongs to 12
// degrees, so callers who want one node must pass an even index.
TEST_F(Construction, OddMuonIndexCombinesWithTheNextNode)
{
  const TankResponse& sim = *Shared().loaded;
  const auto& muons = sim.GetTable(0);
  testing::internal::CaptureStdout();
  const PeCDF combined = sim.GetCDF(0, 1, true);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(combined.nentries, muons[1].nentries + muons[2].nentries);
  EXPECT_EQ(combined.decayFlag, 1);
  EXPECT_EQ(combined.theta_deg, 0);
  EXPECT_EQ(muons[2].theta_deg, 12);
}

TEST_F(Construction, ElectronLineHasNoDecayPart)
{
  const TankResponse& sim = *Shared().loaded;
  testing::internal::CaptureStdout();
  // Electrons have one record per node, so the index has no factor of 2: energy row 20 is 0.00 and
  // column 3 is 36 degrees.
  const PeCDF r = sim.GetCDF(1, 19 * 20 + 3, false);
  const std::string line = testing::internal::GetCapturedStdout();
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "electron (1) log(ke)=0.00  theta=36  mean=%e rms=%e  nentries=60  pcut=%e \n", r.mean, r.rms,
                r.probCut);
  EXPECT_EQ(line, expected);
  EXPECT_EQ(r.lke, 0.0);
  EXPECT_EQ(r.theta_deg, 36);
}

TEST_F(Construction, GetCDFRejectsUnknownParticlesAndIndicesOutsideTheTable)
{
  const TankResponse& sim = *Shared().loaded;
  testing::internal::CaptureStdout();
  EXPECT_THROW(sim.GetCDF(0, 1102, false), std::out_of_range);
  // Record 1101 exists, but combining also needs record 1102, which is past the end.
  EXPECT_THROW(sim.GetCDF(0, 1101, true), std::out_of_range);
  EXPECT_THROW(sim.GetCDF(2, -1, false), std::out_of_range);
  testing::internal::GetCapturedStdout();
  // `std::out_of_range` is a logic error too, so this handler would accept it; the text tells the
  // two apart. `rfind` with position 0 tests only the start of the message and leaves what follows
  // "at" open.
  try {
    sim.GetCDF(5, 0, false);
    FAIL();
  } catch (const std::logic_error& error) {
    EXPECT_EQ(std::string(error.what()).rfind("Unknown particle type (5) in GetCDF at ", 0), 0u) << error.what();
  }
}

TEST_F(Construction, ExampleDataLoadsWithEveryNodeFilled)
{
  const auto sim = Quietly(false, std::string(ORVANE_SOURCE_DIR) + "/examples/TabulatedTankSimulator");
  for (int itype = 0; itype < 3; ++itype) {
    const auto& table = sim->GetTable(itype);
    // Muons are taken in steps of one node. A node may lack entries of one kind, so the two counts
    // are added, while the minimum of 10 points applies to the undecayed record.
    const std::size_t step = itype == 0 ? 2 : 1;
    for (std::size_t k = 0; k < table.size(); k += step) {
      const int entries = table[k].nentries + (itype == 0 ? table[k + 1].nentries : 0);
      EXPECT_GT(entries, 0) << itype << ":" << k;
      EXPECT_GE(table[k].cdf.size(), 10u) << itype << ":" << k;
    }
  }
}

TEST(Names, ParticleNamesAndErrorRatio)
{
  const TankResponse& sim = *Shared().loaded;
  EXPECT_STREQ(sim.GetParticleName(0), "muon");
  EXPECT_STREQ(sim.GetParticleName(1), "electron");
  EXPECT_STREQ(sim.GetParticleName(2), "gamma");
  // An unknown type gives a placeholder name here, whereas `GetCDF` throws for one.
  EXPECT_STREQ(sim.GetParticleName(-1), "unknownParticle");
  // For a of b the error is sqrt(a * a / b + a) / b, here sqrt(10 + 100) / 1000, about 0.0105.
  EXPECT_DOUBLE_EQ(sim.ErrorRatio(100, 1000), std::sqrt(100.0 * 100 / 1000 + 100) / 1000);
  EXPECT_DOUBLE_EQ(sim.GetVEMperPE(), 1 / 164.6);
  EXPECT_EQ(sim.GetHeight(), 120.0);
  EXPECT_EQ(sim.GetRadius(), 178.4);
  // The area is a rounded constant of its own: a circle of radius 178.4 would have about 99986, so
  // it must not be replaced by a value computed from the radius.
  EXPECT_EQ(sim.GetArea(), 100000.0);
}

}  // namespace
}  // namespace tanksim_test
