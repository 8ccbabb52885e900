// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <tls/GlobalGeometry.h>
#include <tls/GlobalPhysicsList.h>
#include <G4Gamma.hh>
#include <G4LeptonConstructor.hh>
#include <G4RunManager.hh>

#include <gtest/gtest.h>

namespace {

using g4test::Events;
using g4test::InFreshProcess;
using g4test::LogCapture;
using g4test::PlainPhysicsList;
using g4test::ProcessNames;
using Names = std::vector<std::string>;

// Checks how the composite physics list stores lists under names, forwards calls to them and
// deletes them. Forwarded calls are read from the shared event record and deletions from flags or
// counters that outlive the lists. The composite deletes the lists it still holds when it is
// destroyed, while a replaced list stays with the caller. Scenarios that need a run manager, or
// could delete a list twice, run in a child process.
TEST(GlobalPhysicsList, ReRegistrationReplacesInPlaceWithoutDeleting)
{
  bool firstADeleted = false;
  PlainPhysicsList* const firstA = new PlainPhysicsList("A1", &firstADeleted);
  PlainPhysicsList* const secondA = new PlainPhysicsList("A2");
  PlainPhysicsList* const b = new PlainPhysicsList("B");
  {
    // The inner scope ends the composite's life before the last check on the flag.
    tls::GlobalPhysicsList global;
    global.RegisterPhysics("A", firstA);
    global.RegisterPhysics("B", b);
    global.RegisterPhysics("A", secondA);
    EXPECT_FALSE(firstADeleted);
    EXPECT_EQ(global.GetPhysics("A"), secondA);
    EXPECT_EQ(global.GetPhysics("B"), b);
    EXPECT_EQ(global.GetPhysics("C"), nullptr);

    // The record is shared by the whole process and may hold events of earlier tests.
    Events().clear();
    global.ConstructParticle();
    // "A2" comes first because it took the place of "A1"; appending it would have put "B" first.
    EXPECT_EQ(Events(), (Names{"A2:ConstructParticle", "B:ConstructParticle"}));
  }
  EXPECT_FALSE(firstADeleted);
  // The composite no longer knows this list, so the test has to free it.
  delete firstA;
}

TEST(GlobalPhysicsList, DestructionLogsAndDeletesEveryRegisteredList)
{
  // Declared outside the scope below so that it still captures when the composite's destructor
  // logs.
  LogCapture log;
  bool aDeleted = false;
  bool bDeleted = false;
  {
    tls::GlobalPhysicsList global;
    global.RegisterPhysics("A", new PlainPhysicsList("A", &aDeleted));
    // A null entry between two real ones must not keep the later one from being deleted.
    global.RegisterPhysics("empty", nullptr);
    global.RegisterPhysics("B", new PlainPhysicsList("B", &bDeleted));
  }
  EXPECT_TRUE(aDeleted);
  EXPECT_TRUE(bDeleted);
  const auto entries = log.Entries();
  // One message is expected for the composite as a whole, not one per list.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fFunction, "~GlobalPhysicsList");
  EXPECT_EQ(entries[0].fMessage, "destructing global physics list");
}

TEST(GlobalPhysicsList, ListRegisteredUnderTwoNamesIsDeletedOnce)
{
  InFreshProcess([] {
    int deletions = 0;
    // Counts instead of setting a flag, since a flag could not tell one deletion from two.
    struct CountedList : PlainPhysicsList {
      explicit CountedList(int& deletions) : PlainPhysicsList("shared"), fDeletions(deletions) {}
      ~CountedList() override { ++fDeletions; }
      int& fDeletions;
    };
    {
      tls::GlobalPhysicsList global;
      CountedList* const shared = new CountedList(deletions);
      global.RegisterPhysics("Default", shared);
      global.RegisterPhysics("A", new PlainPhysicsList("A"));
      // The repeated pointer is kept apart from its first registration by "A", so comparing
      // neighbours alone would not find it.
      global.RegisterPhysics("B", shared);
    }
    EXPECT_EQ(deletions, 1);
  });
}

TEST(GlobalPhysicsList, NullRegistrationIsKeptAndSkipped)
{
  tls::GlobalPhysicsList global;
  global.RegisterPhysics("A", new PlainPhysicsList("A"));
  global.RegisterPhysics("empty", nullptr);
  // An unregistered name also gives null, so this value alone does not show that the entry exists.
  EXPECT_EQ(global.GetPhysics("empty"), nullptr);
  Events().clear();
  global.ConstructParticle();
  EXPECT_EQ(Events(), (Names{"A:ConstructParticle"}));
  // Forwarding the level has to step over the null entry as well.
  global.SetVerboseLevel(true);
  EXPECT_EQ(global.GetPhysics("A")->GetVerboseLevel(), 1);

  // Registering under the null entry's name fills its place.
  PlainPhysicsList* const filled = new PlainPhysicsList("filled");
  global.RegisterPhysics("empty", filled);
  EXPECT_EQ(global.GetPhysics("empty"), filled);
}

TEST(GlobalPhysicsList, VerbosityFlagReachesEveryListButNotTheComposite)
{
  tls::GlobalPhysicsList global;
  // The qualified call sets the composite's own level, bypassing the forwarding overload. The flag
  // can only produce 0 or 1, so a 2 that survives to the end shows the composite was left alone.
  global.G4VUserPhysicsList::SetVerboseLevel(2);
  global.RegisterPhysics("A", new PlainPhysicsList("A"));
  global.RegisterPhysics("B", new PlainPhysicsList("B"));
  global.SetVerboseLevel(false);
  EXPECT_EQ(global.GetPhysics("A")->GetVerboseLevel(), 0);
  EXPECT_EQ(global.GetPhysics("B")->GetVerboseLevel(), 0);
  global.SetVerboseLevel(true);
  EXPECT_EQ(global.GetPhysics("A")->GetVerboseLevel(), 1);
  EXPECT_EQ(global.GetPhysics("B")->GetVerboseLevel(), 1);
  EXPECT_EQ(global.GetVerboseLevel(), 2);
}

TEST(GlobalPhysicsList, EmptyCompositeConstructsTransportationOnly)
{
  InFreshProcess([] {
    // The composite has no member list that could define particles, so the test defines them
    // before Initialize.
    G4Gamma::Definition();
    G4LeptonConstructor::ConstructParticle();
    G4RunManager* const runManager = new G4RunManager;
    // The run manager takes ownership of the geometry and the physics list and deletes both with
    // itself.
    runManager->SetUserInitialization(new tls::GlobalGeometry);
    runManager->SetUserInitialization(new tls::GlobalPhysicsList);
    runManager->Initialize();
    for (const char* const particle : {"gamma", "e-", "mu+", "nu_e"})
      EXPECT_EQ(ProcessNames(particle), Names{"Transportation"}) << particle;
    delete runManager;
  });
}

TEST(GlobalPhysicsList, TransportationComesBeforeEveryMemberListsProcesses)
{
  InFreshProcess([] {
    tls::GlobalPhysicsList* const global = new tls::GlobalPhysicsList;
    global->RegisterPhysics("A", new PlainPhysicsList("A"));
    global->RegisterPhysics("B", new PlainPhysicsList("B"));
    G4RunManager* const runManager = new G4RunManager;
    runManager->SetUserInitialization(new tls::GlobalGeometry);
    // Cleared before the list is handed over, so events from the hand-over count as well as those
    // from Initialize.
    Events().clear();
    runManager->SetUserInitialization(global);
    G4Gamma::Definition();
    runManager->Initialize();
    // Each phase goes through both lists, in registration order, before the next phase starts.
    EXPECT_EQ(Events(),
              (Names{"A:ConstructParticle", "B:ConstructParticle", "A:ConstructProcess", "B:ConstructProcess"}));
    // The member lists only record their calls and add no process, so this one comes from the
    // composite.
    EXPECT_EQ(ProcessNames("gamma"), Names{"Transportation"});
    delete runManager;
  });
}

}  // namespace
