// SPDX-License-Identifier: BSD-3-Clause
// orvane make-example tank-simulator and orvane pe build remake the
// committed example tables of the tabulated tank simulator byte for byte.

#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using orvane::test::ReadFile;
using orvane::test::RunOrvane;

// Generates the simulator's input in a temporary folder, builds the tables there with a second
// command, and compares the three particle tables with the committed ones. The build reads what
// the first command wrote, so the order matters, and --entries 100 with --seed 1 must stay the
// settings behind the committed tables.
TEST(TankSimulatorExample, RemakesTheCommittedExampleTables)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string data = folder.GetPath().string();
  const auto generated = RunOrvane({"make-example", "tank-simulator", "-o", data, "--entries", "100", "--seed", "1"});
  ASSERT_EQ(generated.fStatus, 0) << generated.fError;
  const auto built = RunOrvane({"pe", "build", "--data", data});
  ASSERT_EQ(built.fStatus, 0) << built.fError;
  // The build's output is searched as well, so a status of 0 does not hide a reported read
  // problem.
  for (const char* problem : {"Could not open", "Error reading", "Reading wrong file"})
    EXPECT_EQ((built.fOut + built.fError).find(problem), std::string::npos) << built.fOut << built.fError;
  const std::string committed = std::string(ORVANE_SOURCE_DIR) + "/examples/TabulatedTankSimulator/cdffiles-2010/";
  for (const char* name : {"muon.dat", "electron.dat", "gamma.dat"}) {
    const std::string table = orvane::test::ReadFile(data + "/cdffiles-2010/" + name);
    ASSERT_FALSE(table.empty()) << name;
    EXPECT_TRUE(table == orvane::test::ReadFile(committed + name))
        << name << " differs from the committed example table";
  }
}

}  // namespace
