// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <CLHEP/Random/Random.h>
#include <fwk/RandomEngineRegistry.h>
#include <tls/DefaultPhysicsList.h>
#include <tls/Geant4Manager.h>
#include <tls/GlobalGeometry.h>
#include <tls/GlobalPhysicsList.h>
#include <utl/OrvaneException.h>
#include <G4RunManager.hh>
#include <G4UserRunAction.hh>
#include <G4UserStackingAction.hh>
#include <G4UserSteppingAction.hh>
#include <G4UserTrackingAction.hh>
#include <G4VProcess.hh>
#include <G4VisManager.hh>
#include <G4ios.hh>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using g4test::Events;
using g4test::EventsOf;
using g4test::FindProcess;
using g4test::InFreshProcess;
using g4test::LogCapture;
using g4test::PlainPhysicsList;
using g4test::RecordingPhysicsList;
using g4test::StdoutCapture;
using g4test::TestDetector;
using Names = std::vector<std::string>;

// Checks how the singleton manager drives Geant4 from set-up through registration, first
// initialisation, switching and reset to deletion. Scenario runs each test in a fresh process,
// since the manager and Geant4 keep state for the whole process, and then sends NotifyDelete until
// the run manager is gone. Register adds a module whose detector and physics list record their
// calls in the shared Events list. Tests clear or start the captures just before the step they
// check. A physics list has to be registered before the first Customize to take part in building
// particles and processes.
tls::Geant4Manager&
Manager()
{
  return tls::Geant4Manager::GetInstance();
}

// A scenario in a fresh process, ended as every module would end it: by
// NotifyDelete calls until the run manager is gone (so nothing leaks).
void
Scenario(const std::function<void()>& body)
{
  InFreshProcess([&body] {
    body();
    // A test that has already deleted the run manager skips this loop, so no surplus NotifyDelete
    // is sent.
    while (Manager().GetRunManager())
      Manager().NotifyDelete();
  });
}

// Module geometries belong to the modules, which keep them to the end.
TestDetector*
NewDetector(const std::string& name)
{
  // The static vector owns the detectors until the process ends. Holding them through unique_ptr
  // keeps the returned addresses valid when the vector grows.
  static std::vector<std::unique_ptr<TestDetector>> detectors;
  detectors.push_back(std::make_unique<TestDetector>(name));
  return detectors.back().get();
}

// Holds plain pointers without ownership. The detector lives to the end of the process, but the
// physics list is deleted with the run manager, so fPhysics must not be used after that.
struct Module {
  TestDetector* fDetector;
  RecordingPhysicsList* fPhysics;
};

// The two results are what the recording list returns from its activation and inactivation calls,
// which decides whether the manager sees a change. The customization is a local variable, so the
// manager has to work with its own copy. A flag passed as physicsDeleted must live until the run
// manager is gone.
Module
Register(const std::string& name, const bool activateResult = true, const bool inactivateResult = true,
         bool* const physicsDeleted = nullptr)
{
  const Module module{NewDetector(name),
                      new RecordingPhysicsList(name, activateResult, inactivateResult, physicsDeleted)};
  tls::Geant4Customization customization(name, module.fDetector, module.fPhysics, nullptr);
  Manager().AddCustomization(customization);
  return module;
}

// Needs a living run manager. The result is null when the installed list is of another type.
const tls::GlobalPhysicsList*
GlobalList()
{
  return dynamic_cast<const tls::GlobalPhysicsList*>(Manager().GetRunManager()->GetUserPhysicsList());
}

// Also false when the particle lacks the process, so a false result alone does not tell an absent
// process from an inactive one.
bool
IsActive(const std::string& particle, const std::string& process)
{
  G4VProcess* const p = FindProcess(particle, process);
  return p && G4ParticleTable::GetParticleTable()->FindParticle(particle)->GetProcessManager()->GetProcessActivation(p);
}

// Info messages of the manager itself, without Geant4's output.
Names
ManagerMessages(const LogCapture& log)
{
  // Geant4's own text also arrives as INFO once the manager redirects it, so only the function
  // name ReceiveG4cout tells the two apart.
  Names messages;
  for (const g4test::LogEntry& entry : log.Entries())
    if (entry.fSeverity == "INFO" && entry.fFunction != "ReceiveG4cout")
      messages.push_back(entry.fMessage);
  return messages;
}

// The text has to match in full. An exception that is not a T passes through uncaught, and a call
// that returns normally is a failure.
template <class T>
void
ExpectThrows(const std::function<void()>& call, const std::string& message)
{
  try {
    call();
    ADD_FAILURE() << "no exception, expected: " << message;
  } catch (const T& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(Geant4Manager, ConstructionSetsUpGeant4)
{
  Scenario([] {
    // Has to come before the first call of Manager, which builds the singleton and logs while
    // doing so. Most other tests call Manager first to keep that message out of their captures.
    LogCapture log;
    tls::Geant4Manager& manager = Manager();
    G4RunManager* const runManager = manager.GetRunManager();
    ASSERT_NE(runManager, nullptr);
    // The manager holds the same object that Geant4 hands out globally, not a second one.
    EXPECT_EQ(runManager, G4RunManager::GetRunManager());
    EXPECT_EQ(log.Messages("INFO"), Names{"creating and initializing runmanager.."});
    EXPECT_EQ(log.Entries().at(0).fFunction, "Geant4Manager");

    // Geant4 draws from the framework's detector stream.
    EXPECT_EQ(CLHEP::HepRandom::getTheEngine(),
              &fwk::RandomEngineRegistry::GetInstance().Get(fwk::RandomEngineRegistry::eDetector).GetEngine());

    const tls::GlobalPhysicsList* const global = GlobalList();
    ASSERT_NE(global, nullptr);
    // The default list sits inside the global list under the name Default, the key that
    // SetDefaultPhysicsList replaces later.
    const auto* const defaultPhysics = dynamic_cast<const tls::DefaultPhysicsList*>(global->GetPhysics("Default"));
    ASSERT_NE(defaultPhysics, nullptr);
    EXPECT_EQ(defaultPhysics->GetVerboseLevel(), 0);
    EXPECT_NE(dynamic_cast<const tls::GlobalGeometry*>(runManager->GetUserDetectorConstruction()), nullptr);
    // The default particles exist, but physics is not built yet.
    EXPECT_NE(G4ParticleTable::GetParticleTable()->FindParticle("mu-"), nullptr);
    EXPECT_FALSE(runManager->StandInPhysicsInitialized());

    // Geant4's output now reaches the logger.
    log.Clear();
    G4cout << "hello from Geant4" << G4endl;
    EXPECT_TRUE(log.Contains("INFO", "hello from Geant4"));
  });
}

// Follows one first Customize through its printed text, log and event order, then checks the state
// it leaves in the run manager.
TEST(Geant4Manager, FirstCustomizeInitialisesPhysicsOnceThenActivatesTheChosenOne)
{
  Scenario([] {
    LogCapture log;
    Manager();
    // B is registered before A so that the two orders differ: construction follows registration, B
    // then A, while inactivation follows the names, A then B.
    Register("B");
    const Module a = Register("A");
    StdoutCapture out;
    Events().clear();
    log.Clear();
    Manager().Customize("A");

    EXPECT_EQ(out.Text(), "Customizing A\n");
    // The filter drops what Geant4 prints, such as the de-activation lines; the next check finds
    // those in the unfiltered log.
    EXPECT_EQ(ManagerMessages(log), (Names{"Initializing physics...", "Updating processes..."}));
    EXPECT_TRUE(log.Contains("INFO", "de-activating DummyProcessAtRest for mu+"));
    // Every list's particles, A's world, every list's processes; then every
    // customization's custom processes switched off (in name order), then
    // the chosen one's cuts and processes switched on.
    EXPECT_EQ(Events(), (Names{"B:ConstructParticle", "A:ConstructParticle", "A:Construct", "B:ConstructProcess",
                               "A:ConstructProcess", "A:Inactivate", "B:Inactivate", "A:SetCustomCuts", "A:Activate"}));
    EXPECT_FALSE(IsActive("mu+", "DummyProcessAtRest"));
    EXPECT_FALSE(IsActive("mu-", "DummyProcessAtRest"));
    EXPECT_TRUE(IsActive("mu-", "Decay"));

    G4RunManager* const runManager = Manager().GetRunManager();
    EXPECT_TRUE(runManager->StandInPhysicsInitialized());
    EXPECT_EQ(runManager->GetUserDetectorConstruction(), a.fDetector);
    // A's detector was installed before initialisation and built by it, so the world was not
    // defined a second time.
    EXPECT_EQ(runManager->StandInWorldDefinitions(), 0);
    EXPECT_EQ(runManager->StandInCurrentWorld()->GetName(), "A_world");
    // Both inactivations and A's activation return true, yet the run manager is told only once.
    EXPECT_EQ(runManager->StandInPhysicsModifications(), 1);

    Events().clear();
    Register("C");
    Manager().Customize("B");
    // The prefix C:ConstructP stands for both ConstructParticle and ConstructProcess, so neither
    // may have run for the late list.
    EXPECT_TRUE(EventsOf("C:Construct").size() == 1 && EventsOf("C:ConstructP").empty())
        << "lists added after initialisation take no part in it";
  });
}

// Customize compares with the current name first. A second call for A must not print, log, touch a
// list or define a world.
TEST(Geant4Manager, RepeatedCustomizeDoesNothing)
{
  Scenario([] {
    Manager();
    Register("A");
    Manager().Customize("A");
    LogCapture log;
    StdoutCapture out;
    Events().clear();
    // Taken as a baseline, so the test compares before and after instead of relying on a fixed
    // count.
    const int definitions = Manager().GetRunManager()->StandInWorldDefinitions();
    Manager().Customize("A");
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Manager().GetRunManager()->StandInWorldDefinitions(), definitions);
  });
}

TEST(Geant4Manager, SwitchPassesThroughTheDefaultState)
{
  Scenario([] {
    Manager();
    const Module a = Register("A");
    // B reports no change from either call, so a modification counted during the switch can only
    // come from leaving A.
    const Module b = Register("B", false, false);
    Manager().Customize("A");
    G4RunManager* const runManager = Manager().GetRunManager();
    // Customizing A has already counted a modification; only what the switch adds matters below.
    const int modifications = runManager->StandInPhysicsModifications();

    LogCapture log;
    StdoutCapture out;
    Events().clear();
    Manager().Customize("B");

    EXPECT_EQ(out.Text(), "Customizing B\n");
    EXPECT_EQ(log.Messages("INFO"),
              (Names{"Setting default geometry...", "Updating geometry...", "Updating processes..."}));
    // Only the customization being left is inactivated, unlike in the first Customize, which
    // inactivates them all. Particles and processes are already built, so no ConstructParticle or
    // ConstructProcess appears.
    EXPECT_EQ(Events(), (Names{"A:Inactivate", "B:Construct", "B:SetCustomCuts", "B:Activate"}));
    // Default world, then B's.
    EXPECT_EQ(runManager->StandInWorldDefinitions(), 2);
    EXPECT_EQ(runManager->StandInCurrentWorld(), b.fDetector->GetLastWorld());
    EXPECT_EQ(runManager->GetUserDetectorConstruction(), b.fDetector);
    // A's inactivation reported a change, B's activation did not.
    EXPECT_EQ(runManager->StandInPhysicsModifications(), modifications + 1);
    (void)a;
  });
}

// The action types without members do nothing; the test only compares their addresses to see which
// object is installed.
struct StackingAction : G4UserStackingAction {};
struct TrackingAction : G4UserTrackingAction {};
struct SteppingAction : G4UserSteppingAction {};
struct EventAction : G4UserEventAction {};
// Reports its own destruction through a flag held by reference, so the flag must live longer than
// the action.
struct RunAction : G4UserRunAction {
  explicit RunAction(bool& deleted) : fDeleted(deleted) {}
  ~RunAction() override { fDeleted = true; }
  bool& fDeleted;
};
// The base class demands GeneratePrimaries; no events are run, so it stays empty.
struct Generator : G4VUserPrimaryGeneratorAction {
  void GeneratePrimaries(G4Event*) override {}
};

TEST(Geant4Manager, UserActionsInstalledOnSwitchAndClearedByReset)
{
  Scenario([] {
    Manager();
    // Static because the action outlives this lambda: the manager's copy still holds it, and its
    // destructor may write the flag long after a local one would be gone.
    static bool runActionDeleted = false;
    tls::Geant4Customization customization("A", NewDetector("A"), nullptr, new Generator);
    customization.SetStackingAction(new StackingAction);
    customization.SetTrackingAction(new TrackingAction);
    customization.SetSteppingAction(new SteppingAction);
    customization.SetEventAction(new EventAction);
    customization.SetRunAction(new RunAction(runActionDeleted));
    Manager().AddCustomization(customization);
    Manager().Customize("A");

    G4RunManager* const runManager = Manager().GetRunManager();
    // The manager keeps a copy, but copies share their actions, so the installed pointers equal
    // those of the local bundle.
    EXPECT_EQ(runManager->GetUserPrimaryGeneratorAction(), customization.GetPrimaryGenerator());
    EXPECT_EQ(runManager->GetUserStackingAction(), customization.GetStackingAction());
    EXPECT_EQ(runManager->GetUserTrackingAction(), customization.GetTrackingAction());
    EXPECT_EQ(runManager->GetUserSteppingAction(), customization.GetSteppingAction());
    EXPECT_EQ(runManager->GetUserEventAction(), customization.GetEventAction());
    EXPECT_EQ(runManager->GetUserRunAction(), customization.GetRunAction());

    // Reset clears the actions and also puts the default geometry back in place of A's detector,
    // as the last check of this group shows.
    Manager().Reset();
    EXPECT_EQ(runManager->GetUserPrimaryGeneratorAction(), nullptr);
    EXPECT_EQ(runManager->GetUserStackingAction(), nullptr);
    EXPECT_EQ(runManager->GetUserTrackingAction(), nullptr);
    EXPECT_EQ(runManager->GetUserSteppingAction(), nullptr);
    EXPECT_EQ(runManager->GetUserEventAction(), nullptr);
    EXPECT_EQ(runManager->GetUserRunAction(), nullptr);
    EXPECT_NE(dynamic_cast<const tls::GlobalGeometry*>(runManager->GetUserDetectorConstruction()), nullptr);

    // The manager's copy keeps the actions alive after the module drops its
    // own, and through the deletion of the run manager.
    customization = tls::Geant4Customization();
    // With one module registered, a single call deletes the run manager.
    Manager().NotifyDelete();
    EXPECT_EQ(Manager().GetRunManager(), nullptr);
    // The local bundle was emptied and the run manager is gone, so only the manager's own copy can
    // still keep the action alive.
    EXPECT_FALSE(runActionDeleted);
  });
}

// No customization is current, so there is no geometry to return to the default: nothing is logged
// and no world is defined.
TEST(Geant4Manager, ResetBeforeAnyCustomizeOnlyClearsActions)
{
  Scenario([] {
    Manager();
    LogCapture log;
    Manager().Reset();
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Manager().GetRunManager()->StandInWorldDefinitions(), 0);
    EXPECT_EQ(Manager().GetRunManager()->GetUserRunAction(), nullptr);
  });
}

TEST(Geant4Manager, OneModuleDeletesTheRunManagerAtItsOnlyNotifyDelete)
{
  Scenario([] {
    Manager();
    // A local flag is enough here, because the list dies inside this body when NotifyDelete is
    // called.
    bool physicsDeleted = false;
    Register("A", true, true, &physicsDeleted);
    Manager().Customize("A");
    LogCapture log;
    Manager().NotifyDelete();

    EXPECT_EQ(Manager().GetRunManager(), nullptr);
    EXPECT_EQ(G4RunManager::GetRunManager(), nullptr);
    EXPECT_TRUE(physicsDeleted);
    // The default geometry is restored while the run manager still exists. Its deletion then takes
    // the global list and the default list with it, in that order.
    EXPECT_EQ(log.Messages("INFO"), (Names{"Setting default geometry...", "deleting G4RunManager..",
                                           "destructing global physics list", "destructing physics list"}));
    EXPECT_TRUE(log.Messages("WARNING").empty());
    EXPECT_TRUE(log.Messages("ERROR").empty());
  });
}

// The message counts 3 for the two modules registered here, one more than Register added. Deletion
// still comes with the second call, not a third.
TEST(Geant4Manager, TwoModulesDeleteOnlyAtTheSecondNotifyDelete)
{
  Scenario([] {
    Manager();
    Register("A");
    Register("B");
    Manager().Customize("A");
    LogCapture log;
    Manager().NotifyDelete();
    EXPECT_TRUE(log.Contains("INFO", "1 < 3, not deleting yet"));
    EXPECT_NE(Manager().GetRunManager(), nullptr);
    EXPECT_NE(G4RunManager::GetRunManager(), nullptr);

    log.Clear();
    Manager().NotifyDelete();
    EXPECT_TRUE(log.Contains("INFO", "deleting G4RunManager.."));
    EXPECT_EQ(Manager().GetRunManager(), nullptr);
  });
}

TEST(Geant4Manager, NotifyDeleteBeyondTheThresholdWarnsThenReportsInconsistency)
{
  Scenario([] {
    Manager();
    Register("A");
    // This call deletes the run manager, as only one module is registered. The calls in the loop
    // below come after that.
    Manager().NotifyDelete();
    const struct {
      Names fWarnings;
      Names fErrors;
    } laterCalls[] = {
        // 2 closed of 2 registered: only the run manager is missing.
        {{"RunManger was already deleted at an earlier stage!"}, {}},
        // 3 of 2: more modules than registered.
        {{"RunManger was already deleted at an earlier stage!"},
         {"The use of Geant4Manager seems inconsistent! More Modules ask for deletion than initially registered!"}},
    };
    for (const auto& expected : laterCalls) {
      // A new capture for each call keeps the messages apart, so the second round shows that the
      // warning is repeated and the error is added to it.
      LogCapture log;
      Manager().NotifyDelete();
      EXPECT_EQ(log.Messages("WARNING"), expected.fWarnings);
      EXPECT_EQ(log.Messages("ERROR"), expected.fErrors);
      EXPECT_TRUE(log.Messages("INFO").empty());
    }
  });
}

// Sets its flag when deleted, so the test can see which instance the manager took over. The base
// class requires RegisterGraphicsSystems, which has nothing to register here.
struct TestVisManager : G4VisManager {
  explicit TestVisManager(bool& deleted) : fDeleted(deleted) {}
  ~TestVisManager() override { fDeleted = true; }
  void RegisterGraphicsSystems() override {}
  bool& fDeleted;
};

TEST(Geant4Manager, VisManagerRegisteredOnceAndDeletedWithTheRunManager)
{
  Scenario([] {
    Manager();
    Register("A");
    bool firstDeleted = false;
    bool secondDeleted = false;
    // The manager takes ownership of the first instance and deletes it together with the run
    // manager.
    Manager().AddVisManager(new TestVisManager(firstDeleted));
    // Stays with the test: the manager refuses it and must not delete it, so the unique_ptr frees
    // it at the end of the body.
    auto second = std::make_unique<TestVisManager>(secondDeleted);
    ExpectThrows<utl::OrvaneException>(
        [&] { Manager().AddVisManager(second.get()); },
        "Trying to register a second instance of G4VisManager. G4 should have already failed at this point..");

    LogCapture log;
    Manager().NotifyDelete();
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    EXPECT_TRUE(log.Contains("INFO", "deleting G4VisManager.."));
  });
}

TEST(Geant4Manager, UnknownCustomizationThrowsAndChangesNothing)
{
  Scenario([] {
    Manager();
    Register("A");
    StdoutCapture out;
    // The exception has to come before any work: no Customizing line is printed and physics stays
    // uninitialised.
    ExpectThrows<utl::OrvaneException>([] { Manager().Customize("Nope"); }, "Unknown Geant4 customization: Nope");
    EXPECT_EQ(out.Text(), "");
    EXPECT_FALSE(Manager().GetRunManager()->StandInPhysicsInitialized());
  });
}

TEST(Geant4Manager, DefaultPhysicsListReplaceableOnlyBeforeInitialisation)
{
  Scenario([] {
    Manager();
    // Replaced lists are not deleted; keep the old one reachable.
    static const G4VUserPhysicsList* const original = GlobalList()->GetPhysics("Default");
    // Created with new and not deleted here, since it becomes part of the global list.
    PlainPhysicsList* const replacement = new PlainPhysicsList("replacement");
    Manager().SetDefaultPhysicsList(replacement);
    EXPECT_EQ(GlobalList()->GetPhysics("Default"), replacement);
    EXPECT_NE(original, replacement);

    Register("A");
    Events().clear();
    Manager().Customize("A");
    // The replacement takes part in initialisation like the list it replaced, building particles
    // first and processes second.
    EXPECT_EQ(EventsOf("replacement:"), (Names{"replacement:ConstructParticle", "replacement:ConstructProcess"}));

    // May live on the stack because the call is refused, so no one keeps the pointer.
    PlainPhysicsList late("late");
    ExpectThrows<utl::OrvaneException>([&late] { Manager().SetDefaultPhysicsList(&late); },
                                       "Can not set default physics list after Geant4 run manager is initialized "
                                       "once.");
    EXPECT_EQ(GlobalList()->GetPhysics("Default"), replacement);
  });
}

// Covers a customization without a detector in two situations: as the first one chosen, and after
// another one with its own world.
TEST(Geant4Manager, CustomizationWithoutGeometryKeepsTheDefaultWorld)
{
  Scenario([] {
    Manager();
    Register("A");
    tls::Geant4Customization noGeometry("B", nullptr, new RecordingPhysicsList("B"), nullptr);
    Manager().AddCustomization(noGeometry);
    Manager().Customize("B");
    G4RunManager* const runManager = Manager().GetRunManager();
    EXPECT_EQ(runManager->StandInCurrentWorld()->GetName(), "GlobalExperimentalHall");
    // Going to A and back matters, because only then must the manager actively replace a foreign
    // world with the default one.
    Manager().Customize("A");
    Manager().Customize("B");
    EXPECT_EQ(runManager->StandInCurrentWorld()->GetName(), "GlobalExperimentalHall");
    EXPECT_NE(dynamic_cast<const tls::GlobalGeometry*>(runManager->GetUserDetectorConstruction()), nullptr);
  });
}

TEST(Geant4Manager, UseAfterTheRunManagerIsGoneThrowsInsteadOfCrashing)
{
  Scenario([] {
    Manager();
    Register("A");
    Register("B");
    Manager().Customize("A");
    // Two modules are registered, so it takes both calls to delete the run manager.
    Manager().NotifyDelete();
    Manager().NotifyDelete();
    ASSERT_EQ(Manager().GetRunManager(), nullptr);

    Manager().Customize("A");  // still the current one: nothing to do
    // B is not the current customization, so this call needs the run manager and has to report
    // that it is missing.
    EXPECT_THROW(Manager().Customize("B"), utl::OrvaneException);
    tls::Geant4Customization late("C", nullptr, nullptr, nullptr);
    EXPECT_THROW(Manager().AddCustomization(late), utl::OrvaneException);
    LogCapture log;
    // Unlike the calls above, Reset is allowed without a run manager: it neither throws nor logs.
    Manager().Reset();
    EXPECT_TRUE(log.Entries().empty());
  });
}

// The dump is split: particle names go to stdout, process lines to the logger, so both captures
// are needed.
TEST(Geant4Manager, ProcessDumpListsParticlesAndActivation)
{
  Scenario([] {
    Manager();
    Register("A");
    Manager().Customize("A");
    LogCapture log;
    StdoutCapture out;
    Manager().DumpProcesses();

    const std::string text = out.Text();
    EXPECT_NE(text.find("particle  mu+\n"), std::string::npos);
    EXPECT_NE(text.find("particle  neutron\n"), std::string::npos);
    // Exactly one line is printed for each particle in the table, so the newlines match its number
    // of entries.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), G4ParticleTable::GetParticleTable()->entries());

    const Names info = log.Messages("INFO");
    ASSERT_FALSE(info.empty());
    EXPECT_EQ(info.front(), "dumping process info for all particles--");
    // mu- comes after mu+ in the table's name order; both carry the same tail.
    const Names muonTail = {"process Transportation active", "process muMsc active",
                            "process muIoni active",         "process muBrems active",
                            "process muPairProd active",     "process StandardCerenkov active",
                            "process Decay active",          "process DummyProcessAtRest inactive"};
    // Looks for the eight lines as one unbroken run, so a changed order or an extra process in
    // between fails. The dummy comes last and inactive, because the first Customize switched it
    // off.
    const auto at = std::search(info.begin(), info.end(), muonTail.begin(), muonTail.end());
    EXPECT_NE(at, info.end()) << "muon processes not dumped in order";
    EXPECT_TRUE(log.Messages("ERROR").empty());
  });
}

// Particles exist as soon as the manager is built, but they have no process manager before
// initialisation. The dump must go on past each of them, which gives one error per table entry.
TEST(Geant4Manager, ProcessDumpBeforeInitialisationReportsMissingManagers)
{
  Scenario([] {
    Manager();
    LogCapture log;
    StdoutCapture out;
    Manager().DumpProcesses();
    const Names errors = log.Messages("ERROR");
    EXPECT_EQ(static_cast<int>(errors.size()), G4ParticleTable::GetParticleTable()->entries());
    EXPECT_EQ(errors.front(), "ProcessManager not found!");
  });
}

}  // namespace
