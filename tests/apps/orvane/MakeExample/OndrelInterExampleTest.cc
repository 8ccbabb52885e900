// orvane make-example ondrel-inter: arguments that would make NaN tables are
// refused before any file is touched, and each of the three files is
// replaced whole.

#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <Table.h>
#include <common/ChildProcess.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ReadFile;

const char* const kFiles[] = {"ondrel-inter-signals.root", "ondrel-inter-silent.txt", "ondrel-inter-silent-sim.txt"};

TEST(OndrelInterExample, SettingsThatMakeNoTablesAreRefusedBeforeTheFilesAreTouched)
{
  const orvane::test::TemporaryDirectory folder;
  for (const char* name : kFiles)
    folder.Write(name, "kept");
  const struct {
    std::vector<std::string> fOptions;
    int fStatus;
    const char* fError;
  } cases[] = {
      // Once 480 NaN lines that the model then loaded.
      {{"--trigger", "nan", "nan"}, 1, "--trigger and --trigger-sim take two finite values, a and b ≥ 0"},
      {{"--trigger-sim", "3", "-1"}, 1, "--trigger and --trigger-sim take two finite values, a and b ≥ 0"},
      {{"--bin-width", "inf"}, 1, "--bin-width must be a positive number of VEM"},
      {{"--pe-per-vem", "1e300"}, 1, "--pe-per-vem must be a positive number up to 1e+06"},
      {{"--tracks", "5"}, 2, "--tracks: 5 is less than 10"},
      {{"--tracks", "1000000"}, 2, "--tracks: 1000000 is more than 10000 (time)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"make-example", "ondrel-inter", "-o", folder.GetPath().string()};
    arguments.insert(arguments.end(), c.fOptions.begin(), c.fOptions.end());
    const auto run = orvane::test::RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, c.fStatus) << run.fError;
    EXPECT_NE(run.fError.find(c.fError), std::string::npos) << run.fError;
    for (const char* name : kFiles)
      EXPECT_EQ(ReadFile((folder.GetPath() / name).string()), "kept") << name;
  }
  EXPECT_EQ(orvane::test::EntryNames(folder.GetPath()), std::set<std::string>(std::begin(kFiles), std::end(kFiles)));
}

// Each file is renamed into place once all three are complete, so a kill
// leaves every one of them whole (a kill between the three renames would
// leave some of the old ones beside new ones).
TEST(OndrelInterExample, KillAtAnyMomentLeavesEachFileWhole)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string out = folder.GetPath().string();
  // Each file of either version, checked file by file; the ROOT file carries
  // its time of writing, so its size and last histogram stand for it.
  for (int f = 0; f < 3; ++f)
    orvane::test::ExpectOldOrNewAfterKills<std::string>(
        [&](const int version) {
          return orvane::RunCommandLine(
              {"make-example", "ondrel-inter", "-o", out, "--tracks", "20", "--pe-per-vem", version ? "50" : "95"});
        },
        [&] {
          const std::string bytes = ReadFile(out + "/" + kFiles[f]);
          if (f > 0)
            return bytes;
          const auto last = rootio::File::Open(out + "/" + kFiles[0])->Get<rootio::Hist1D>("thConv_88_7_0_8");
          return std::to_string(bytes.size()) + " bytes, last RMS " + orvane::FormatNumber(last->GetRMS());
        },
        5);
}

}  // namespace
