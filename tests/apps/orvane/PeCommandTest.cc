// orvane pe on the committed example tables of the tabulated tank simulator;
// pe build and make-example tank-simulator on toy data.

#include <common/ChildProcess.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ReadFile;

namespace fs = std::filesystem;
using orvane::test::RanAs;
using orvane::test::RunOrvane;

// Runs the orvane command line and checks its exit status and output against patterns: status 2
// for refused options, 1 for data that cannot be used. The pe tests read the example tables in
// place, or copy them to a temporary folder before damaging one. The build tests start from
// BuiltData, which makes toy node files, builds tables from them and keeps their text, so that a
// later build can be shown to have kept or replaced them. The last tests compare node files after
// refused arguments and after killed runs.
const std::string kExample = orvane::test::ExampleFile("TabulatedTankSimulator");

TEST(PeCommand, PrintsTheMean)
{
  EXPECT_TRUE(
      RanAs(RunOrvane({"pe", "--data", kExample, "--particle", "muon", "--energy", "1", "--theta", "30", "--mean"}), 0,
            "muon  energy 1 GeV  zenith 30 deg\nmean [0-9.]+ photoelectrons \\([0-9.]+ VEM\\)\n", ""));
}

TEST(PeCommand, PrintsASampleHistogram)
{
  EXPECT_TRUE(RanAs(
      RunOrvane({"pe", "--data", kExample, "--particle", "gamma", "--energy", "0.05", "--theta", "60", "--samples",
                 "500", "--seed", "7"}),
      0, "# photoelectrons  samples\n0 [0-9]+\n(.*\n)*samples 500  mean [0-9.]+ photoelectrons  decayed 0\n", ""));
}

TEST(PeCommand, RejectsAFolderWithoutTables)
{
  // A path below a fresh temporary folder cannot exist already, whatever the working directory
  // holds.
  const orvane::test::TemporaryDirectory folder;
  const std::string data = (folder.GetPath() / "no-such-folder").string();
  EXPECT_TRUE(RanAs(RunOrvane({"pe", "--data", data, "--particle", "muon", "--energy", "1", "--theta", "0", "--mean"}),
                    1, "^$",
                    "^orvane: pe: no table file .*no-such-folder/cdffiles-2010/muon\\.dat \\(make the tables"));
}

// ---- counts, special files, damaged tables ----------------------------------

TEST(PeCommand, RefusesCountsOutsideTheirStatedRange)
{
  const std::vector<std::string> base{"pe", "--data", kExample, "--particle", "muon", "--energy", "1", "--theta", "30"};
  // Each fError is a pattern, hence the escaped parentheses. 1000000000000000 is a whole number,
  // so it gets the message about the limit and not the one about the form. The seed case passes a
  // valid --samples, which leaves the seed as the only thing to refuse.
  const struct {
    std::vector<std::string> fOptions;
    const char* fError;
  } cases[] = {
      {{"--samples", "-3"}, "--samples: \"-3\" is not a whole number 1 to 100000000"},
      {{"--samples", "2.5"}, "--samples: \"2.5\" is not a whole number 1 to 100000000"},
      {{"--samples", "1000000000000000"}, "--samples: 1000000000000000 is more than 100000000 \\(time\\)"},
      {{"--samples", "10", "--seed", "-1"}, "--seed: \"-1\" is not a whole number"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), c.fOptions.begin(), c.fOptions.end());
    EXPECT_TRUE(RanAs(RunOrvane(arguments), 2, "^$", std::string("^orvane: pe: ") + c.fError));
  }
  EXPECT_TRUE(RanAs(RunOrvane({"pe", "--help"}), 0, "--samples INT:whole number 1 to 100000000 \\(time\\)", ""));
}

// A FIFO in a table's place is named for what it is at once, not waited on.
TEST(PeCommand, SpecialTableFileIsRefusedSayingWhatItIs)
{
  // The whole table folder is copied so that electron.dat is the only thing wrong. The run asks
  // for a muon and must still refuse, so the tables of the other particles are checked too.
  const orvane::test::TemporaryDirectory folder;
  const fs::path tables = folder.GetPath() / "cdffiles-2010";
  fs::copy(fs::path(kExample) / "cdffiles-2010", tables);
  // mkfifo fails with EEXIST while the name is taken, so the copied table has to go first.
  fs::remove(tables / "electron.dat");
  ASSERT_EQ(::mkfifo((tables / "electron.dat").c_str(), 0600), 0);
  EXPECT_TRUE(RanAs(RunOrvane({"pe", "--data", folder.GetPath().string(), "--particle", "muon", "--energy", "1",
                               "--theta", "30", "--mean"}),
                    1, "^$", "^orvane: pe: table file .*/electron\\.dat: a FIFO, not a regular file\n$"));
}

// Tables with probabilities that are not numbers once sampled NaN and
// converted it to an integer; the simulator now refuses them, and what it
// says goes to standard error.
TEST(PeCommand, DamagedTableIsRefusedWithItsMessagesOnStandardError)
{
  const orvane::test::TemporaryDirectory folder;
  const fs::path tables = folder.GetPath() / "cdffiles-2010";
  fs::copy(fs::path(kExample) / "cdffiles-2010", tables);
  std::string text = ReadFile((tables / "gamma.dat").string());
  // The search starts after the header line, so an "e-" in the header is not taken for a number.
  const std::size_t header = text.find('\n');
  const std::size_t point = text.find("e-", header);  // the first cumulative probability
  ASSERT_NE(point, std::string::npos);
  // Replaces the whole number around the "e-", from after the space before it to the next space.
  // With spaces at 10 and 18 and "1.2e-05" between them, 18 - 10 - 1 = 7 characters from 11 on
  // become "nan".
  text.replace(text.rfind(' ', point) + 1, text.find(' ', point) - text.rfind(' ', point) - 1, "nan");
  // The unnamed stream is closed at the end of the statement, so the damaged text is on disk
  // before orvane reads it.
  std::ofstream(tables / "gamma.dat") << text;
  EXPECT_TRUE(RanAs(RunOrvane({"pe", "--data", folder.GetPath().string(), "--particle", "gamma", "--energy", "0.05",
                               "--theta", "60", "--samples", "100"}),
                    1, "^$",
                    "Reading .*/gamma\\.dat file \n"
                    "orvane: pe: cannot read the table file .*/gamma\\.dat: unreadable, short, malformed"));
}

// ---- pe build ----------------------------------------------------------------

// Toy Geant4 result files and the tables built from them, in a folder.
struct BuiltData {
  // Declared before data, which is initialised from its path; members are built in the order of
  // declaration.
  orvane::test::TemporaryDirectory folder;
  std::string data = folder.GetPath().string();
  // Texts of the muon, electron and gamma tables as the first build wrote them, the reference for
  // TablesUnchanged.
  std::string tables[3];
  BuiltData()
  {
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and does not
    // compile in a constructor. 20 entries per node give the totals expected below, such as 589 *
    // 20 = 11780 for electrons.
    EXPECT_EQ(RunOrvane({"make-example", "tank-simulator", "-o", data, "--entries", "20"}).fStatus, 0);
    EXPECT_EQ(RunOrvane({"pe", "build", "--data", data}).fStatus, 0);
    ReadTables(tables);
  }
  // Fills texts in a fixed order, so that equal indices of two calls mean the same particle.
  void ReadTables(std::string (&texts)[3]) const
  {
    int k = 0;
    for (const char* name : {"muon.dat", "electron.dat", "gamma.dat"})
      texts[k++] = ReadFile(data + "/cdffiles-2010/" + name);
  }
  // Reads the tables again and compares them byte for byte; a rebuild that gives identical text
  // counts as unchanged.
  bool TablesUnchanged() const
  {
    std::string now[3];
    ReadTables(now);
    return now[0] == tables[0] && now[1] == tables[1] && now[2] == tables[2];
  }
  std::string Node(const char* particle, const char* name) const
  {
    return data + "/g4files-2010/" + particle + "/" + name;
  }
};

TEST(PeBuild, EmptyGeant4FilesAreReportedAndKeepTheGoodTables)
{
  const BuiltData d;
  // Opening with trunc empties each file but adds and removes no name, so the folder can be
  // changed while it is walked.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(d.data + "/g4files-2010"))
    if (entry.is_regular_file())
      std::ofstream(entry.path(), std::ios::trunc);
  const auto run = RunOrvane({"pe", "build", "--data", d.data});
  // The nodes add up as 551 + 589 + 589 = 1729, all of them empty.
  EXPECT_TRUE(RanAs(run, 1, "^$",
                    "\norvane: pe build: muon 0 entries from 0 of 551 nodes, electron 0 entries from 0 of 589 nodes, "
                    "gamma 0 entries from 0 of 589 nodes; 1729 nodes not read whole: the table files are kept as "
                    "they were \\(--allow-missing builds them anyway\\)\n"
                    "  .*/g4files-2010/muon/ke-2\\.00_to0\\.dat: empty file\n"));
  // The list of bad nodes is cut: 1729 - 1629 = 100 are named and the rest only counted.
  EXPECT_NE(run.fError.find("... and 1629 more"), std::string::npos) << run.fError;
  EXPECT_TRUE(d.TablesUnchanged());
}

TEST(PeBuild, MissingOrCutShortNodeFilesAreNamedAndAllowMissingBuildsAnyway)
{
  const BuiltData d;
  // One node is missing and another is cut, so both kinds of failure must show in a single report:
  // gamma falls to 588 nodes and 588 * 20 = 11760 entries, muon to 550 nodes.
  fs::remove(d.Node("gamma", "ke0.40_to36.dat"));
  const std::string cut = d.Node("muon", "ke0.25_to45.dat");
  const std::string text = ReadFile(cut);
  std::ofstream(cut, std::ios::trunc) << text.substr(0, text.size() / 2 + 7);  // within an entry
  const auto refused = RunOrvane({"pe", "build", "--data", d.data});
  EXPECT_TRUE(RanAs(refused, 1, "^$",
                    "\norvane: pe build: muon [0-9]+ entries from 550 of 551 nodes, electron 11780 entries from 589 "
                    "of 589 nodes, gamma 11760 entries from 588 of 589 nodes; 2 nodes not read whole: the table "
                    "files are kept as they were"));
  EXPECT_NE(refused.fError.find("/muon/ke0.25_to45.dat: unreadable or cut short after "), std::string::npos)
      << refused.fError;
  EXPECT_NE(refused.fError.find("/gamma/ke0.40_to36.dat: not read (No such file or directory)\n"), std::string::npos)
      << refused.fError;
  EXPECT_TRUE(d.TablesUnchanged());

  // The node files are still damaged; only the option differs from the refused run.
  const auto allowed = RunOrvane({"pe", "build", "--data", d.data, "--allow-missing"});
  EXPECT_TRUE(
      RanAs(allowed, 0, "^$",
            "2 nodes not read whole: tables written from what was read \\(--allow-missing\\)\n(.*\n)*"
            "orvane: pe build: muon [0-9]+ entries from 550 of 551 nodes, .*; tables written to .*cdffiles-2010\n$"));
  // Fewer entries went in, so different tables show that the build really wrote them.
  EXPECT_FALSE(d.TablesUnchanged());
}

// ---- make-example tank-simulator ---------------------------------------------

TEST(PeGenerate, ChecksItsArgumentsBeforeTouchingTheOutput)
{
  const BuiltData d;
  const std::string before = ReadFile(d.Node("muon", "ke0.25_to45.dat"));
  // Zero, a negative number, a fraction and a number that is too large must all end with status 2.
  for (const char* entries : {"0", "-3", "2.5", "100000"})
    EXPECT_EQ(RunOrvane({"make-example", "tank-simulator", "-o", d.data, "--entries", entries, "--seed", "5"}).fStatus,
              2)
        << entries;
  EXPECT_EQ(ReadFile(d.Node("muon", "ke0.25_to45.dat")), before);
  // The exact set of names also shows that no temporary folder was left beside the two.
  EXPECT_EQ(orvane::test::EntryNames(d.data), (std::set<std::string>{"cdffiles-2010", "g4files-2010"}));
}

// The result files of all nodes, as one text per file in path order.
std::vector<std::string>
ResultFiles(const std::string& folder)
{
  std::vector<fs::path> paths;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      paths.push_back(entry.path());
  // Directory iteration has no specified order; without sorting, equal folders could compare as
  // different.
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> texts;
  for (const fs::path& path : paths)
    texts.push_back(path.lexically_relative(folder).string() + "\n" + ReadFile(path.string()));
  return texts;
}

TEST(PeGenerate, KillAtAnyMomentLeavesTheOldOrTheNewFilesWhole)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string data = folder.GetPath().string();
  // Both versions write to the same folder and differ only in the seed.
  const auto generate = [&](const char* seed) {
    return orvane::RunCommandLine({"make-example", "tank-simulator", "-o", data, "--entries", "10", "--seed", seed});
  };
  // Version 0 is made with seed 1 and any other with seed 2. The second function reads the state
  // to compare, which is every result file as text, so a mixture of the two versions matches
  // neither.
  orvane::test::ExpectOldOrNewAfterKills<std::vector<std::string>>(
      [&](const int version) { return generate(version ? "2" : "1"); },
      [&] { return ResultFiles(data + "/g4files-2010"); }, 16);
  // One run to the end after the kills must leave the full set of 1729 nodes and nothing else, so
  // remains of killed runs have to be gone. No pe build ran here, hence no cdffiles-2010.
  ASSERT_EQ(generate("1"), 0);
  EXPECT_EQ(ResultFiles(data + "/g4files-2010").size(), 1729u);
  EXPECT_EQ(orvane::test::EntryNames(data), std::set<std::string>{"g4files-2010"});
}

}  // namespace
