// SPDX-License-Identifier: BSD-3-Clause
#include <tls/DefaultPhysicsList.h>

#include <tls/DummyProcessAtRest.h>
#include <utl/ErrorLogger.h>
#include <G4BaryonConstructor.hh>
#include <G4Cerenkov.hh>
#include <G4ComptonScattering.hh>
#include <G4Decay.hh>
#include <G4Gamma.hh>
#include <G4GammaConversion.hh>
#include <G4LeptonConstructor.hh>
#include <G4MesonConstructor.hh>
#include <G4MuBremsstrahlung.hh>
#include <G4MuIonisation.hh>
#include <G4MuMultipleScattering.hh>
#include <G4MuPairProduction.hh>
#include <G4OpAbsorption.hh>
#include <G4OpRayleigh.hh>
#include <G4OpticalPhoton.hh>
#include <G4ParticleDefinition.hh>
#include <G4ParticleTable.hh>
#include <G4PhotoElectricEffect.hh>
#include <G4ProcessManager.hh>
#include <G4eBremsstrahlung.hh>
#include <G4eIonisation.hh>
#include <G4eMultipleScattering.hh>
#include <G4eplusAnnihilation.hh>
#include <G4hIonisation.hh>
#include <G4hMultipleScattering.hh>
#include <G4ios.hh>

namespace tls {

namespace {

// The process manager of a particle of this list, or null when the particle
// or its manager does not exist (then there is nothing to attach to).
G4ProcessManager*
ProcessManagerOf(const char* const particleName)
{
  // FindParticle sees only particles already defined, so ConstructParticle has to run first.
  G4ParticleDefinition* const particle = G4ParticleTable::GetParticleTable()->FindParticle(particleName);
  return particle ? particle->GetProcessManager() : nullptr;
}

}  // namespace

DefaultPhysicsList::DefaultPhysicsList(const int verbosity) : G4VPhysicsListCustomization(""), fVerbosity(verbosity)
{
  SetVerboseLevel(fVerbosity);
  fUImanager = G4UImanager::GetUIpointer();
}

DefaultPhysicsList::~DefaultPhysicsList()
{
  ORVANE_INFO("destructing physics list");
}

// No cuts are set here: GlobalPhysicsList::SetCuts applies Geant4's default cuts for the combined
// list.
void
DefaultPhysicsList::SetCuts()
{}

void
DefaultPhysicsList::SetCustomCuts()
{}

void
DefaultPhysicsList::ConstructParticle()
{
  G4Gamma::GammaDefinition();
  G4OpticalPhoton::OpticalPhotonDefinition();
  G4LeptonConstructor::ConstructParticle();
  G4MesonConstructor::ConstructParticle();
  G4BaryonConstructor::ConstructParticle();
}

void
DefaultPhysicsList::ConstructProcess()
{
  ConstructOpticalProcesses();
  ConstructEMProcesses();
  ConstructDecayProcesses();
}

void
DefaultPhysicsList::ConstructOpticalProcesses()
{
  G4ProcessManager* const manager = ProcessManagerOf("opticalphoton");
  if (!manager)
    return;
  manager->AddDiscreteProcess(new G4OpAbsorption("OpAbsorption", fOptical));
  manager->AddDiscreteProcess(new G4OpRayleigh("OpRayleigh", fOptical));
}

// The three numbers given to AddProcess are the orders at rest, along the step and after the step;
// -1 leaves the process out of that stage, and lower orders act first. For an electron, msc at -1,
// 1, 1 does nothing at rest and precedes ionisation at 2 and bremsstrahlung at 3.
void
DefaultPhysicsList::ConstructEMProcesses()
{
  G4ParticleTable::G4PTblDicIterator* const particleIterator = GetParticleIterator();
  // The iterator belongs to the particle table and is reused, so a walk has to start with a reset;
  // the Cherenkov loop below would otherwise begin where this one ended.
  particleIterator->reset();
  while ((*particleIterator)()) {
    G4ParticleDefinition* const particle = particleIterator->value();
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (!manager)
      continue;
    const G4String& name = particle->GetParticleName();
    if (name == "gamma") {
      manager->AddDiscreteProcess(new G4PhotoElectricEffect("phot", fElectromagnetic));
      manager->AddDiscreteProcess(new G4ComptonScattering("compt", fElectromagnetic));
      manager->AddDiscreteProcess(new G4GammaConversion("conv", fElectromagnetic));
    } else if (name == "e-" || name == "e+") {
      manager->AddProcess(new G4eMultipleScattering("msc"), -1, 1, 1);
      manager->AddProcess(new G4eIonisation("eIoni"), -1, 2, 2);
      manager->AddProcess(new G4eBremsstrahlung("eBrem"), -1, 3, 3);
      // Order 0 at rest lets a stopped positron annihilate; order 4 after the step puts
      // annihilation in flight behind bremsstrahlung.
      if (name == "e+")
        manager->AddProcess(new G4eplusAnnihilation("annihil"), 0, -1, 4);
    } else if (name == "mu+" || name == "mu-") {
      manager->AddProcess(new G4MuMultipleScattering("muMsc"), -1, 1, 1);
      manager->AddProcess(new G4MuIonisation("muIoni"), -1, 2, 2);
      manager->AddProcess(new G4MuBremsstrahlung("muBrems"), -1, 3, 3);
      manager->AddProcess(new G4MuPairProduction("muPairProd"), -1, 4, 4);
    } else if (particle->GetPDGCharge() != 0.0 && name != "chargedgeantino") {
      // Catches charged hadrons and taus alike. The charged geantino is left out because it is a
      // pseudo-particle meant to cross matter without interacting.
      manager->AddProcess(new G4hMultipleScattering("msc"), -1, 1, 1);
      manager->AddProcess(new G4hIonisation("hIoni"), -1, 2, 2);
    }
  }

  // One Cherenkov process shared by every particle that can emit.
  const G4int maxNumPhotons = 3;
  G4Cerenkov* const cerenkov = new G4Cerenkov("StandardCerenkov", fElectromagnetic);
  cerenkov->SetTrackSecondariesFirst(true);
  // Limits the step so that at most about three photons are expected in it; the number actually
  // drawn varies around the mean.
  cerenkov->SetMaxNumPhotonsPerStep(maxNumPhotons);
  particleIterator->reset();
  while ((*particleIterator)()) {
    G4ParticleDefinition* const particle = particleIterator->value();
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (manager && cerenkov->IsApplicable(*particle)) {
      // Added inactive in all three stages, then enabled after the step alone. Order 1000 puts it
      // behind the numbered processes, for a positron behind annihilation at 4.
      manager->AddProcess(cerenkov, -1, -1, -1);
      manager->SetProcessOrdering(cerenkov, idxPostStep, 1000);
    }
  }
}

void
DefaultPhysicsList::ConstructDecayProcesses()
{
  const char* const muons[] = {"mu-", "mu+"};

  G4Decay* const decay = new G4Decay("Decay");
  for (const char* const muon : muons)
    if (G4ProcessManager* const manager = ProcessManagerOf(muon)) {
      // This enters only decay in flight; the at-rest ordering below is what lets a stopped muon
      // decay.
      manager->AddDiscreteProcess(decay);
      manager->SetProcessOrdering(decay, idxPostStep, 1000);
      manager->SetProcessOrdering(decay, idxAtRest, 1000);
    }

  // Last in the muons' at-rest loop, behind the decay.
  DummyProcessAtRest* const dummy = new DummyProcessAtRest("DummyProcessAtRest", fElectromagnetic);
  for (const char* const muon : muons)
    if (G4ProcessManager* const manager = ProcessManagerOf(muon)) {
      // Both processes have order 1000 at rest, and Geant4 places equal orders by time of
      // registration, so this loop has to follow the one for the decay.
      manager->AddProcess(dummy, -1, -1, -1);
      manager->SetProcessOrdering(dummy, idxAtRest, 1000);
    }
}

G4bool
DefaultPhysicsList::ActivateCustomProcesses()
{
  return false;
}

// Called from InitPhysics once the processes exist, and from Reset when this list is left. True
// makes Reset announce modified physics; InitPhysics ignores it.
G4bool
DefaultPhysicsList::InactivateCustomProcesses()
{
  const char* const muons[] = {"mu+", "mu-"};
  for (const char* const muon : muons) {
    G4cout << "de-activating DummyProcessAtRest for " << muon << G4endl;
    // Gives for example /process/inactivate DummyProcessAtRest mu+; the process name has to match
    // the one given in ConstructDecayProcesses.
    fUImanager->ApplyCommand(G4String("/process/inactivate DummyProcessAtRest ") + muon);
  }
  return true;
}

}  // namespace tls
