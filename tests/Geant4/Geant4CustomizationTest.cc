// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <tls/Geant4Customization.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using g4test::PlainPhysicsList;
using g4test::RecordingPhysicsList;

// Checks who owns what in a customization bundle. User actions and the generator are shared among
// copies and deleted with the last one, or when a setter replaces them; physics lists are only
// pointed to. The counting types here make deletions visible by raising a counter that the test
// holds by reference, so that counter must outlive the bundle.
struct CountedRunAction : G4UserRunAction {
  explicit CountedRunAction(int& deletions) : fDeletions(deletions) {}
  ~CountedRunAction() override { ++fDeletions; }
  int& fDeletions;
};

// Counts like CountedRunAction. GeneratePrimaries must be defined for the class to be created, but
// no event is generated here.
struct CountedGenerator : G4VUserPrimaryGeneratorAction {
  explicit CountedGenerator(int& deletions) : fDeletions(deletions) {}
  ~CountedGenerator() override { ++fDeletions; }
  void GeneratePrimaries(G4Event*) override {}
  int& fDeletions;
};

TEST(Geant4Customization, DefaultConstructedBundleIsEmpty)
{
  const tls::Geant4Customization bundle;
  EXPECT_EQ(bundle.GetName(), "");
  EXPECT_EQ(bundle.GetDetectorConstruction(), nullptr);
  EXPECT_EQ(bundle.GetPhysicsList(), nullptr);
  EXPECT_EQ(bundle.GetPrimaryGenerator(), nullptr);
  EXPECT_EQ(bundle.GetStackingAction(), nullptr);
  EXPECT_EQ(bundle.GetTrackingAction(), nullptr);
  EXPECT_EQ(bundle.GetSteppingAction(), nullptr);
  EXPECT_EQ(bundle.GetEventAction(), nullptr);
  EXPECT_EQ(bundle.GetRunAction(), nullptr);
  EXPECT_EQ(bundle.GetPhysicsListCustomization(), nullptr);
}

TEST(Geant4Customization, PhysicsListCustomizationOnlyForListsImplementingTheInterface)
{
  // Both lists live on the stack, so the bundles must not delete them.
  PlainPhysicsList plain("plain");
  RecordingPhysicsList custom("custom");

  const tls::Geant4Customization withoutList("A", nullptr, nullptr, nullptr);
  const tls::Geant4Customization withPlainList("B", nullptr, &plain, nullptr);
  const tls::Geant4Customization withCustomList("C", nullptr, &custom, nullptr);

  EXPECT_EQ(withoutList.GetPhysicsListCustomization(), nullptr);
  EXPECT_EQ(withPlainList.GetPhysicsListCustomization(), nullptr);
  EXPECT_EQ(withCustomList.GetPhysicsListCustomization(), &custom);
  EXPECT_EQ(withPlainList.GetPhysicsList(), &plain);
}

TEST(Geant4Customization, CopiesShareTheActionsWhichDieWithTheLastCopy)
{
  int runActionDeletions = 0;
  int generatorDeletions = 0;
  // The generator enters through the constructor and the run action through a setter, so both
  // routes into shared ownership are covered.
  auto original =
      std::make_unique<tls::Geant4Customization>("A", nullptr, nullptr, new CountedGenerator(generatorDeletions));
  original->SetRunAction(new CountedRunAction(runActionDeletions));
  G4UserRunAction* const action = original->GetRunAction();

  tls::Geant4Customization copy(*original);
  tls::Geant4Customization assigned;
  assigned = *original;
  // Three bundles shared the actions; two are left, so nothing may be deleted yet.
  original.reset();

  EXPECT_EQ(runActionDeletions, 0);
  EXPECT_EQ(generatorDeletions, 0);
  EXPECT_EQ(copy.GetRunAction(), action);
  EXPECT_EQ(assigned.GetRunAction(), action);
  EXPECT_EQ(copy.GetName(), "A");

  // Overwriting copy leaves assigned as the only owner, so the counters stay at 0 until assigned
  // is overwritten as well.
  copy = tls::Geant4Customization();
  EXPECT_EQ(runActionDeletions, 0);
  assigned = tls::Geant4Customization();
  EXPECT_EQ(runActionDeletions, 1);
  EXPECT_EQ(generatorDeletions, 1);
}

TEST(Geant4Customization, SettersReplaceAndOwnTheirArgument)
{
  int deletions = 0;
  tls::Geant4Customization bundle("A", nullptr, nullptr, nullptr);
  bundle.SetRunAction(new CountedRunAction(deletions));
  bundle.SetRunAction(new CountedRunAction(deletions));
  // The second action replaced the first, which is deleted at once. Setting null then deletes the
  // second and brings the count to 2.
  EXPECT_EQ(deletions, 1);
  bundle.SetRunAction(nullptr);
  EXPECT_EQ(deletions, 2);
  EXPECT_EQ(bundle.GetRunAction(), nullptr);

  // The list is declared after the bundle and so dies before it; the bundle must not touch the
  // pointer when it is destroyed.
  PlainPhysicsList list("plain");
  bundle.SetPhysicsList(&list);
  EXPECT_EQ(bundle.GetPhysicsList(), &list);
}

}  // namespace
