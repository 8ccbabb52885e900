// orvane pe on the committed example tables of the tabulated tank simulator.

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using orvane::test::RanAs;
using orvane::test::RunOrvane;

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
  const orvane::test::TemporaryDirectory folder;
  const std::string data = (folder.GetPath() / "no-such-folder").string();
  EXPECT_TRUE(RanAs(RunOrvane({"pe", "--data", data, "--particle", "muon", "--energy", "1", "--theta", "0", "--mean"}),
                    1, "^$",
                    "^orvane: pe: no table file .*no-such-folder/cdffiles-2010/muon\\.dat \\(make the tables"));
}

}  // namespace
