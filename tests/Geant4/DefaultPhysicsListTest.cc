// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <tls/DefaultPhysicsList.h>
#include <tls/DummyProcessAtRest.h>
#include <tls/GlobalGeometry.h>
#include <tls/GlobalPhysicsList.h>
#include <G4Cerenkov.hh>
#include <G4ProcessManager.hh>
#include <G4RunManager.hh>
#include <G4VProcess.hh>

#include <gtest/gtest.h>

#include <set>

namespace {

using g4test::FindProcess;
using g4test::InFreshProcess;
using g4test::LogCapture;
using g4test::ProcessNames;
using Names = std::vector<std::string>;

// Geant4 with the default list inside the global list, initialised as the
// manager does it.
tls::DefaultPhysicsList*
InitializeDefaultPhysics()
{
  // The default list joins the global list before Initialize runs, because Initialize builds the
  // processes that the tests look up by name. Nothing is deleted here, so call this inside
  // InFreshProcess, as the tests below do.
  tls::GlobalPhysicsList* const global = new tls::GlobalPhysicsList;
  // The argument is the verbosity level, kept at 0 here; ConstructorSetsVerbosityAndDestructorLogs
  // reads it back with 2.
  tls::DefaultPhysicsList* const physics = new tls::DefaultPhysicsList(0);
  global->RegisterPhysics("Default", physics);
  G4RunManager* const runManager = new G4RunManager;
  runManager->SetUserInitialization(global);
  runManager->SetUserInitialization(new tls::GlobalGeometry);
  runManager->Initialize();
  return physics;
}

// The particle must already be in the table, so call this after InitializeDefaultPhysics. The
// manager belongs to one particle: mu+ and mu- have separate managers even where they share a
// process object.
G4ProcessManager*
ManagerOf(const std::string& particle)
{
  return G4ParticleTable::GetParticleTable()->FindParticle(particle)->GetProcessManager();
}

// Processes other than the ones every particle or every charged one gets.
Names
OwnProcesses(const std::string& particle)
{
  // Keeps the order in which ProcessNames gives the names, so a comparison with an expected list
  // checks order as well as content.
  Names own;
  for (const std::string& name : ProcessNames(particle))
    if (name != "Transportation" && name != "StandardCerenkov")
      own.push_back(name);
  return own;
}

// One expected row: the ordering of a process in each of the three stepping loops of one particle.
// In Geant4 an ordering of -1 means the process takes no part in that loop.
struct Ordering {
  const char* fParticle;
  const char* fProcess;
  int fAtRest;
  int fAlongStep;
  int fPostStep;
};

// Compares whole lists, so an extra, missing or reordered process fails. Charged particles without
// a rule of their own, such as tau+ or anti_sigma-, are expected to get msc and hIoni, while
// neutron, pi0 and nu_mu get nothing beyond the common processes.
TEST(DefaultPhysicsList, ElectromagneticProcessesPerParticle)
{
  InFreshProcess([] {
    InitializeDefaultPhysics();
    const struct {
      const char* fParticle;
      Names fProcesses;
    } cases[] = {
        {"gamma", {"phot", "compt", "conv"}},
        {"e-", {"msc", "eIoni", "eBrem"}},
        {"e+", {"msc", "eIoni", "eBrem", "annihil"}},
        {"mu-", {"muMsc", "muIoni", "muBrems", "muPairProd", "Decay", "DummyProcessAtRest"}},
        {"mu+", {"muMsc", "muIoni", "muBrems", "muPairProd", "Decay", "DummyProcessAtRest"}},
        {"proton", {"msc", "hIoni"}},
        {"pi+", {"msc", "hIoni"}},
        {"pi-", {"msc", "hIoni"}},
        {"anti_sigma-", {"msc", "hIoni"}},
        {"tau+", {"msc", "hIoni"}},
        {"neutron", {}},
        {"pi0", {}},
        {"nu_mu", {}},
        {"opticalphoton", {"OpAbsorption", "OpRayleigh"}},
    };
    for (const auto& c : cases)
      EXPECT_EQ(OwnProcesses(c.fParticle), c.fProcesses) << c.fParticle;
  });
}

// Name lists cannot show in which loop a process acts, so this checks the orderings themselves, on
// a sample of particle and process pairs.
TEST(DefaultPhysicsList, ProcessOrderingsInTheThreeLoops)
{
  InFreshProcess([] {
    InitializeDefaultPhysics();
    // For example, annihil on e+ acts at rest with ordering 0 and after a step with 4, but not
    // along the step. DummyProcessAtRest has an ordering only at rest, where it shares the value
    // 1000 with Decay.
    const Ordering cases[] = {
        {"gamma", "phot", -1, -1, 1000},
        {"gamma", "conv", -1, -1, 1000},
        {"e-", "msc", -1, 1, 1},
        {"e-", "eIoni", -1, 2, 2},
        {"e-", "eBrem", -1, 3, 3},
        {"e+", "annihil", 0, -1, 4},
        {"mu+", "muMsc", -1, 1, 1},
        {"mu-", "muPairProd", -1, 4, 4},
        {"mu-", "Decay", 1000, -1, 1000},
        {"mu+", "Decay", 1000, -1, 1000},
        {"mu-", "DummyProcessAtRest", 1000, -1, -1},
        {"mu+", "DummyProcessAtRest", 1000, -1, -1},
        {"proton", "msc", -1, 1, 1},
        {"proton", "hIoni", -1, 2, 2},
        {"e-", "StandardCerenkov", -1, -1, 1000},
        {"opticalphoton", "OpRayleigh", -1, -1, 1000},
    };
    for (const Ordering& c : cases) {
      G4VProcess* const process = FindProcess(c.fParticle, c.fProcess);
      // A missing process would make the ordering queries meaningless. The assertion returns from
      // the lambda, so the rows after it are not checked either.
      ASSERT_NE(process, nullptr) << c.fParticle << " " << c.fProcess;
      G4ProcessManager* const manager = ManagerOf(c.fParticle);
      EXPECT_EQ(manager->GetProcessOrdering(process, idxAtRest), c.fAtRest) << c.fParticle << " " << c.fProcess;
      EXPECT_EQ(manager->GetProcessOrdering(process, idxAlongStep), c.fAlongStep) << c.fParticle << " " << c.fProcess;
      EXPECT_EQ(manager->GetProcessOrdering(process, idxPostStep), c.fPostStep) << c.fParticle << " " << c.fProcess;
    }
    // The dummy is registered as electromagnetic although it stands beside Decay; the optical
    // absorption carries the optical type.
    EXPECT_EQ(FindProcess("gamma", "phot")->GetProcessType(), fElectromagnetic);
    EXPECT_EQ(FindProcess("opticalphoton", "OpAbsorption")->GetProcessType(), fOptical);
    EXPECT_EQ(FindProcess("mu-", "DummyProcessAtRest")->GetProcessType(), fElectromagnetic);
  });
}

// Walks the whole particle table and collects the Cerenkov pointers in a set. Equal pointers
// collapse, so 44 insertions that leave one element prove that the particles share a single
// object.
TEST(DefaultPhysicsList, OneCerenkovProcessSharedByEveryChargedParticle)
{
  InFreshProcess([] {
    InitializeDefaultPhysics();
    std::set<G4VProcess*> cerenkovProcesses;
    int withCerenkov = 0;
    G4ParticleTable::G4PTblDicIterator* const it = G4ParticleTable::GetParticleTable()->GetIterator();
    // The iterator belongs to the particle table and may stand anywhere after earlier use, so it
    // has to be reset before the walk.
    it->reset();
    while ((*it)()) {
      G4ParticleDefinition* const particle = it->value();
      G4VProcess* const cerenkov = particle->GetProcessManager()->GetProcess("StandardCerenkov");
      // Works in both directions: a charged particle without the process fails, and so does a
      // neutral one that has it.
      EXPECT_EQ(cerenkov != nullptr, particle->GetPDGCharge() != 0.0) << particle->GetParticleName();
      if (cerenkov) {
        cerenkovProcesses.insert(cerenkov);
        ++withCerenkov;
      }
    }
    // Together with the check in the loop, this makes 44 the number of charged particles in the
    // table. Constructing more or fewer charged particles changes it.
    EXPECT_EQ(withCerenkov, 44);
    // Must stop here when the set is empty, since the next line dereferences its first element.
    ASSERT_EQ(cerenkovProcesses.size(), 1u);
    const G4Cerenkov* const cerenkov = dynamic_cast<const G4Cerenkov*>(*cerenkovProcesses.begin());
    ASSERT_NE(cerenkov, nullptr);
    EXPECT_TRUE(cerenkov->GetTrackSecondariesFirst());
    EXPECT_EQ(cerenkov->GetMaxNumPhotonsPerStep(), 3);
    EXPECT_EQ(cerenkov->GetProcessType(), fElectromagnetic);
  });
}

// Compares addresses, not names: one Decay object and one dummy object serve both muon signs.
// Settings made on such an object therefore affect both, while activation is kept in each
// particle's own process manager.
TEST(DefaultPhysicsList, MuonsShareOneDecayAndOneDummyProcess)
{
  InFreshProcess([] {
    InitializeDefaultPhysics();
    EXPECT_EQ(FindProcess("mu-", "Decay"), FindProcess("mu+", "Decay"));
    EXPECT_EQ(FindProcess("mu-", "DummyProcessAtRest"), FindProcess("mu+", "DummyProcessAtRest"));
    EXPECT_NE(dynamic_cast<tls::DummyProcessAtRest*>(FindProcess("mu-", "DummyProcessAtRest")), nullptr);
    // No other particle decays through this list.
    for (const char* const particle : {"pi+", "kaon+", "neutron", "tau-"})
      EXPECT_EQ(FindProcess(particle, "Decay"), nullptr) << particle;
  });
}

// Follows the dummy from active after initialisation to inactive, then repeats both calls to show
// that their results do not depend on the current state.
TEST(DefaultPhysicsList, InactivationSwitchesTheDummyOffAndAlwaysReportsAChange)
{
  InFreshProcess([] {
    tls::DefaultPhysicsList* const physics = InitializeDefaultPhysics();
    G4VProcess* const dummy = FindProcess("mu+", "DummyProcessAtRest");
    EXPECT_TRUE(ManagerOf("mu+")->GetProcessActivation(dummy));
    // Activation reports no change, here with the dummy still active and again below after it was
    // switched off.
    EXPECT_FALSE(physics->ActivateCustomProcesses());

    // Starts only after initialisation, so the text Geant4 prints while building physics does not
    // mix with the two expected lines.
    g4test::StdoutCapture out;
    EXPECT_TRUE(physics->InactivateCustomProcesses());
    EXPECT_EQ(out.Text(), "de-activating DummyProcessAtRest for mu+\nde-activating DummyProcessAtRest for mu-\n");
    // The one dummy pointer serves for both queries, because mu+ and mu- share the object but each
    // manager keeps its own activation flag.
    EXPECT_FALSE(ManagerOf("mu+")->GetProcessActivation(dummy));
    EXPECT_FALSE(ManagerOf("mu-")->GetProcessActivation(dummy));
    // Only the dummy is switched off; the decay next to it stays active.
    EXPECT_TRUE(ManagerOf("mu-")->GetProcessActivation(FindProcess("mu-", "Decay")));

    // The dummy is already inactive, yet the call still returns true, so a caller cannot use the
    // result to tell whether anything really changed.
    EXPECT_TRUE(physics->InactivateCustomProcesses());
    EXPECT_FALSE(physics->ActivateCustomProcesses());
    // ActivateCustomProcesses does not bring the dummy back: once switched off, it stays off
    // through this call.
    EXPECT_FALSE(ManagerOf("mu-")->GetProcessActivation(dummy));
  });
}

// Needs no run manager, as the list is only built and destroyed. The inner block ends its life
// before the log is read, so the destructor's message is the single entry expected; construction
// must log nothing.
TEST(DefaultPhysicsList, ConstructorSetsVerbosityAndDestructorLogs)
{
  LogCapture log;
  {
    tls::DefaultPhysicsList physics(2);
    EXPECT_EQ(physics.GetVerboseLevel(), 2);
  }
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].fFunction, "~DefaultPhysicsList");
  EXPECT_EQ(entries[0].fMessage, "destructing physics list");
}

}  // namespace
