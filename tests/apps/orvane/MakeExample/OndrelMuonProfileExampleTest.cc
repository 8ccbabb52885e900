// orvane make-example ondrel-muon-profile: settings the density maps cannot
// have are refused with one line before anything is written (the maps
// themselves are checked by JSROOT, tests/InclinedShowers/MuonProfile/Ondrel).

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the command once per case with one bad setting added to the same base arguments, and
// expects status 1, the exact error line and no output file. The cases share one output path in a
// temporary folder, so a map file left behind by one case would fail the later ones too.
TEST(OndrelMuonProfileExample, RefusesSettingsTheMapsCannotHave)
{
  struct Case {
    std::vector<std::string> fOptions;
    std::string fMessage;
  };
  // The first two cases break different parts of one rule: 77 in 60:77:2 is odd, and 58 in 58:76:2
  // lies below 60. For --bins, 1 and 501 are the nearest whole numbers outside 2 to 500.
  const Case cases[] = {
      {{"--zenith", "60:77:2"}, "the zeniths must be even numbers of degrees from 60 to 90, minimum first"},
      {{"--zenith", "58:76:2"}, "the zeniths must be even numbers of degrees from 60 to 90, minimum first"},
      {{"--zenith", "60:76:4"}, "--zenith takes FROM:TO:2, the maps being every 2 deg"},
      {{"--bins", "1"}, "--bins must lie between 2 and 500"},
      {{"--bins", "501"}, "--bins must lie between 2 and 500"},
      {{"--half-width", "0"}, "--half-width must be a positive number of metres"},
  };
  const orvane::test::TemporaryDirectory folder;
  const std::string output = (folder.GetPath() / "maps.root").string();
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"make-example", "ondrel-muon-profile", "--output", output};
    arguments.insert(arguments.end(), c.fOptions.begin(), c.fOptions.end());
    const auto run = orvane::test::RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, 1) << c.fOptions[0];
    EXPECT_EQ(run.fError, "orvane: make-example ondrel-muon-profile: " + c.fMessage +
                              " (see orvane make-example ondrel-muon-profile --help)\n");
    EXPECT_FALSE(std::filesystem::exists(output)) << c.fOptions[0];
  }
}

}  // namespace
