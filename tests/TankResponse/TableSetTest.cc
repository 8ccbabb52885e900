// SPDX-License-Identifier: BSD-3-Clause
// Build mode replaces the three table files as one set: written into a
// fresh folder and exchanged with the old one, so that a refusal, a failure
// or a kill at any moment leaves the complete old set or the complete new
// one, never new muon tables beside old electron and photon tables.

#include "SimulatorData.h"
#include "TableFiles.h"

#include <common/ChildProcess.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace tanksim_test {
namespace {

using orvane::test::EntryNames;

const char* const kTables[] = {"muon.dat", "electron.dat", "gamma.dat"};

struct TableSet {
  std::string texts[3];
  bool operator==(const TableSet& other) const
  {
    return texts[0] == other.texts[0] && texts[1] == other.texts[1] && texts[2] == other.texts[2];
  }
};

TableSet
ReadSet(const fs::path& folder)
{
  TableSet set;
  for (int k = 0; k < 3; ++k)
    set.texts[k] = ReadText(folder / kTables[k]);
  return set;
}

// A data directory whose Geant4 result files are those of the shared data.
void
LinkSharedG4Files(const fs::path& dir)
{
  fs::create_directories(dir);
  fs::create_directory_symlink(Shared().dir.GetPath() / "g4files-2010", dir / "g4files-2010");
}

std::unique_ptr<TankResponse>
BuildQuietly(const std::string& dir, const TankResponse::TablesCheck& check)
{
  testing::internal::CaptureStdout();
  auto simulator = std::make_unique<TankResponse>(true, dir, check);
  testing::internal::GetCapturedStdout();
  return simulator;
}

TEST(TableSet, BuildReplacesTheSetKeepsOtherFilesAndLeavesNothingBeside)
{
  TempDir dir;
  LinkSharedG4Files(dir.GetPath());
  const fs::path tables = dir.GetPath() / "cdffiles-2010";
  for (const char* name : kTables)
    WriteText(tables / name, "old table");
  WriteText(tables / "README", "notes of the user");
  WriteText(tables / "muon.dat.tmp", "what an older writer left");
  Quietly(true, dir.GetPath().string());
  EXPECT_EQ(ReadSet(tables), ReadSet(Shared().dir.GetPath() / "cdffiles-2010"));
  EXPECT_EQ(ReadText(tables / "README"), "notes of the user");
  EXPECT_EQ(EntryNames(tables), (std::set<std::string>{"README", "electron.dat", "gamma.dat", "muon.dat"}));
  EXPECT_EQ(EntryNames(dir.GetPath()), (std::set<std::string>{"cdffiles-2010", "g4files-2010"}));
}

TEST(TableSet, RefusingCheckSeesTheBuiltTablesAndKeepsTheOldOnes)
{
  TempDir dir;
  LinkSharedG4Files(dir.GetPath());
  const fs::path tables = dir.GetPath() / "cdffiles-2010";
  for (const char* name : kTables)
    WriteText(tables / name, std::string("old ") + name);
  const TableSet old = ReadSet(tables);
  std::size_t seen = 0;
  const auto sim = BuildQuietly(dir.GetPath().string(), [&seen](const TankResponse& built) {
    seen = built.GetTable(0).size() + built.GetTable(1).size() + built.GetTable(2).size();
    return false;
  });
  EXPECT_EQ(seen, 1102u + 589 + 589);
  EXPECT_EQ(ReadSet(tables), old);
  EXPECT_EQ(EntryNames(tables), (std::set<std::string>{"electron.dat", "gamma.dat", "muon.dat"}));
  EXPECT_EQ(EntryNames(dir.GetPath()), (std::set<std::string>{"cdffiles-2010", "g4files-2010"}));
  // The object still holds the tables it built.
  EXPECT_EQ(sim->GetTable(1).at(100).nentries, Shared().built->GetTable(1).at(100).nentries);
}

TEST(TableSet, CheckIsNotAskedInLoadMode)
{
  TempDir dir;
  CopyTables(dir.GetPath());
  bool asked = false;
  testing::internal::CaptureStdout();
  TankResponse(false, dir.GetPath().string(), [&asked](const TankResponse&) { return asked = true; });
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(asked);
}

// The build says how far it is after each node's Geant4 result file, in
// order and with the nodes of all three particles as the total, all before
// the tables are checked; loading says nothing.
TEST(TableSet, BuildReportsEveryNodeReadBeforeTheCheck)
{
  TempDir dir;
  LinkSharedG4Files(dir.GetPath());
  fs::create_directory(dir.GetPath() / "cdffiles-2010");
  std::vector<std::size_t> read;
  std::size_t total = 0;
  std::size_t readAtCheck = 0;
  testing::internal::CaptureStdout();
  TankResponse(
      true, dir.GetPath().string(),
      [&](const TankResponse&) {
        readAtCheck = read.size();
        return true;
      },
      [&](const std::size_t nodesRead, const std::size_t nodes) {
        read.push_back(nodesRead);
        total = nodes;
      });
  const std::size_t nodes = 1102 / 2 + 589 + 589;
  ASSERT_EQ(read.size(), nodes);
  for (std::size_t k = 0; k < nodes; ++k)
    ASSERT_EQ(read[k], k + 1);
  EXPECT_EQ(total, nodes);
  EXPECT_EQ(readAtCheck, nodes);
  bool called = false;
  TankResponse(false, dir.GetPath().string(), TankResponse::TablesCheck(),
               [&](std::size_t, std::size_t) { called = true; });
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(called);
}

// Two data directories share one table folder (through a link): one builds
// the full tables, the other tables with muons only. A child builds from
// them in turn and is killed at many moments; each time the shared folder
// must hold one whole set of either.
TEST(TableSet, KillDuringBuildsLeavesAWholeOldOrNewSet)
{
  TempDir dir;
  const fs::path shared = dir.GetPath() / "shared" / "cdffiles-2010";
  fs::create_directories(shared);
  const fs::path full = dir.GetPath() / "full";
  const fs::path muonsOnly = dir.GetPath() / "muons-only";
  LinkSharedG4Files(full);
  fs::create_directories(muonsOnly / "g4files-2010");
  fs::create_directory_symlink(Shared().dir.GetPath() / "g4files-2010" / "muon", muonsOnly / "g4files-2010" / "muon");
  for (const fs::path& data : {full, muonsOnly})
    fs::create_directory_symlink(shared, data / "cdffiles-2010");

  orvane::test::ExpectOldOrNewAfterKills<TableSet>(
      [&](const int version) {
        Quietly(true, (version ? muonsOnly : full).string());
        return 0;
      },
      [&] { return ReadSet(shared); }, 60);
  // The next build tidies up what the killed ones left beside the folder.
  Quietly(true, full.string());
  EXPECT_EQ(EntryNames(shared.parent_path()), std::set<std::string>{"cdffiles-2010"});
  EXPECT_EQ(EntryNames(shared), (std::set<std::string>{"electron.dat", "gamma.dat", "muon.dat"}));
}

}  // namespace
}  // namespace tanksim_test
