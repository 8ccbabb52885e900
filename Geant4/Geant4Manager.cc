/*
 * Sets up the Geant4 run manager and switches it between named customizations, which bundle a
 * detector construction, a physics list and user actions. The first Customize runs InitPhysics,
 * which builds the processes of the lists registered so far in one go, so lists have to be added
 * before it. Later switches change only geometry, cuts, custom processes and user actions. A
 * switch first passes through Reset, which restores the default world and clears the actions.
 * NotifyDelete counts finished modules and deletes the run manager with the last one; from then on
 * fRunManager is null and adding or selecting a new customization throws.
 */
#include <tls/Geant4Manager.h>

#include <CLHEP/Random/Random.h>
#include <fwk/RandomEngineRegistry.h>
#include <tls/DefaultPhysicsList.h>
#include <tls/G4OutputHandler.h>
#include <tls/G4VPhysicsListCustomization.h>
#include <tls/GlobalGeometry.h>
#include <utl/ErrorLogger.h>
#include <utl/LibraryOutput.h>
#include <utl/OrvaneException.h>
#include <G4ParticleDefinition.hh>
#include <G4ParticleTable.hh>
#include <G4ProcessManager.hh>
#include <G4ProcessVector.hh>
#include <G4UImanager.hh>
#include <G4UserEventAction.hh>
#include <G4UserRunAction.hh>
#include <G4UserStackingAction.hh>
#include <G4UserSteppingAction.hh>
#include <G4UserTrackingAction.hh>
#include <G4VProcess.hh>
#include <G4VUserPrimaryGeneratorAction.hh>
#include <G4VisManager.hh>
#include <G4ios.hh>

#include <iostream>
#include <sstream>

namespace tls {

namespace {

const char* const kDefaultName = "Default";

// The output handler of the process, never deleted: Geant4 may print until
// it has gone. Kept here once Geant4 itself lets go of it.
G4OutputHandler* gOutputHandler = nullptr;

// NotifyDelete sets fRunManager to null; callers check here before touching it or the global list,
// which is deleted with it.
void
ThrowIfDeleted(const G4RunManager* const runManager, const std::string& what)
{
  if (!runManager)
    throw utl::OrvaneException("Geant4 run manager was already deleted (every registered module has finished): " +
                               what);
}

}  // namespace

Geant4Manager::Geant4Manager() :
  fRunManager(new G4RunManager),
  fMasterPhysicsList(new GlobalPhysicsList),
  fVisManager(nullptr),
  fPhysicsInitialized(false),
  fClosedModules(0),
  fVerboseLevel(0)
{
  ORVANE_INFO("creating and initializing runmanager..");

  // Geant4 draws its random numbers from CLHEP's static engine, so this ties the simulation to the
  // framework's detector stream. CLHEP keeps only the address.
  CLHEP::HepRandom::setTheEngine(
      &fwk::RandomEngineRegistry::GetInstance().Get(fwk::RandomEngineRegistry::eDetector).GetEngine());

  gOutputHandler = new G4OutputHandler;
  G4UImanager::GetUIpointer()->SetCoutDestination(gOutputHandler);

  // The run manager deletes the world construction, the global list the default list.
  GlobalGeometry* const world = new GlobalGeometry;
  DefaultPhysicsList* const defaultPhysics = new DefaultPhysicsList(0);
  Geant4Customization defaultCustomization(kDefaultName, world, defaultPhysics, nullptr);
  AddCustomization(defaultCustomization);

  // Geant4 constructs the particles as soon as it receives a list, so the default list has to be
  // registered in the global one first.
  fRunManager->SetUserInitialization(fMasterPhysicsList);
  fRunManager->SetUserInitialization(world);
}

void
Geant4Manager::SetDefaultPhysicsList(G4VUserPhysicsList* const physicsList)
{
  if (fPhysicsInitialized)
    throw utl::OrvaneException("Can not set default physics list after Geant4 run manager is initialized once.");
  ThrowIfDeleted(fRunManager, "can not set the default physics list");
  // The two records change together: Customize and Reset use the map entry, while the global list
  // builds particles and processes.
  fCustomizations[kDefaultName].SetPhysicsList(physicsList);
  fMasterPhysicsList->RegisterPhysics(kDefaultName, physicsList);
}

// Takes ownership: NotifyDelete deletes the visualisation manager after the run manager.
void
Geant4Manager::AddVisManager(G4VisManager* const visManager)
{
  if (fVisManager)
    throw utl::OrvaneException(
        "Trying to register a second instance of G4VisManager. G4 should have already failed at this point..");
  fVisManager = visManager;
}

void
Geant4Manager::AddCustomization(Geant4Customization& customization)
{
  // The global list went with the run manager.
  ThrowIfDeleted(fRunManager, "can not add customization " + customization.GetName());
  const std::string name = customization.GetName();
  // Stores a copy, so later changes to the caller's object do not arrive here; an entry of the
  // same name is replaced, here and in the global list.
  fCustomizations[name] = customization;
  fMasterPhysicsList->RegisterPhysics(name, customization.GetPhysicsList());
  // Construct is called again when the customization is selected, so it has to bear repeated
  // calls.
  if (G4VUserDetectorConstruction* const detector = customization.GetDetectorConstruction())
    detector->Construct();
}

void
Geant4Manager::Customize(const std::string& name)
{
  if (name == fCurrentCustomization)
    return;
  const auto found = fCustomizations.find(name);
  if (found == fCustomizations.end())
    throw utl::OrvaneException("Unknown Geant4 customization: " + name);
  ThrowIfDeleted(fRunManager, "can not switch to customization " + name);
  const Geant4Customization& customization = found->second;

  utl::LibraryOutput() << "Customizing " << name << std::endl;
  // Takes the previous customization down while fCurrentCustomization still names it.
  Reset();

  // Without a geometry of its own the customization keeps the default world.
  G4VUserDetectorConstruction* const detector = customization.GetDetectorConstruction();
  if (detector)
    fRunManager->SetUserInitialization(detector);
  // On the first switch InitPhysics has the run manager construct the geometry; afterwards the new
  // world has to be handed over explicitly, with true marking the topology as changed.
  if (fPhysicsInitialized) {
    if (detector) {
      ORVANE_INFO("Updating geometry...");
      fRunManager->DefineWorldVolume(detector->Construct(), true);
    }
  } else
    InitPhysics();

  ORVANE_INFO("Updating processes...");
  if (G4VPhysicsListCustomization* const physics = customization.GetPhysicsListCustomization()) {
    physics->SetCustomCuts();
    // PhysicsHasBeenModified makes Geant4 rebuild its physics tables before the next run.
    if (physics->ActivateCustomProcesses())
      fRunManager->PhysicsHasBeenModified();
  }

  fRunManager->SetUserAction(customization.GetPrimaryGenerator());
  fRunManager->SetUserAction(customization.GetStackingAction());
  fRunManager->SetUserAction(customization.GetTrackingAction());
  fRunManager->SetUserAction(customization.GetSteppingAction());
  fRunManager->SetUserAction(customization.GetEventAction());
  fRunManager->SetUserAction(customization.GetRunAction());

  // Set last: if a step above throws, asking for this name again repeats the switch instead of
  // returning early.
  fCurrentCustomization = name;
  if (fVerboseLevel)
    DumpProcesses();
}

void
Geant4Manager::InitPhysics()
{
  if (fPhysicsInitialized)
    return;
  ORVANE_INFO("Initializing physics...");
  // Geant4 defines a list's particles when it is handed the list; handing the
  // global list over again lets the lists registered since construction
  // define theirs before their processes are built.
  fRunManager->SetUserInitialization(fMasterPhysicsList);
  fRunManager->Initialize();
  // The processes of all registered lists are now attached together, so the custom ones are
  // switched off; Customize then activates those of the selected list.
  for (auto& entry : fCustomizations)
    if (G4VPhysicsListCustomization* const physics = entry.second.GetPhysicsListCustomization())
      physics->InactivateCustomProcesses();
  fPhysicsInitialized = true;
}

void
Geant4Manager::Reset()
{
  if (!fRunManager)
    return;

  // Before the first Customize there is nothing to undo, so only the user actions are cleared.
  if (!fCurrentCustomization.empty()) {
    ORVANE_INFO("Setting default geometry...");
    G4VUserDetectorConstruction* const world = fCustomizations[kDefaultName].GetDetectorConstruction();
    fRunManager->SetUserInitialization(world);
    fRunManager->DefineWorldVolume(world->Construct(), true);

    const auto current = fCustomizations.find(fCurrentCustomization);
    if (current != fCustomizations.end())
      if (G4VPhysicsListCustomization* const physics = current->second.GetPhysicsListCustomization())
        if (physics->InactivateCustomProcesses())
          fRunManager->PhysicsHasBeenModified();

    // Puts the default cuts back in place of any set by SetCustomCuts.
    fMasterPhysicsList->SetCuts();
  }

  // SetUserAction is overloaded: each null needs its type.
  fRunManager->SetUserAction(static_cast<G4VUserPrimaryGeneratorAction*>(nullptr));
  fRunManager->SetUserAction(static_cast<G4UserStackingAction*>(nullptr));
  fRunManager->SetUserAction(static_cast<G4UserTrackingAction*>(nullptr));
  fRunManager->SetUserAction(static_cast<G4UserSteppingAction*>(nullptr));
  fRunManager->SetUserAction(static_cast<G4UserEventAction*>(nullptr));
  fRunManager->SetUserAction(static_cast<G4UserRunAction*>(nullptr));
}

void
Geant4Manager::NotifyDelete()
{
  // The run manager deletes the user classes it still holds, so Reset first swaps in the default
  // world and withdraws the modules' actions.
  Reset();
  ++fClosedModules;

  // "Default" counts as one customization: the threshold is reached when
  // every module that registered one has finished.
  const std::size_t registered = fCustomizations.size();
  // With two modules there are three entries: the first call gives 1 + 1 < 3 and keeps the run
  // manager, the second gives 2 + 1 >= 3 and deletes it. Modules that share a name share an entry.
  if (fClosedModules + 1 >= registered) {
    // Asks Geant4 instead of relying on the member: the result is null if the run manager was
    // already deleted elsewhere.
    fRunManager = G4RunManager::GetRunManager();
    if (fRunManager) {
      ORVANE_INFO("deleting G4RunManager..");
      delete fRunManager;
      fRunManager = nullptr;
      // Deleted with the run manager, which owned it.
      fMasterPhysicsList = nullptr;
    } else
      ORVANE_WARNING("RunManger was already deleted at an earlier stage!");

    if (fVisManager) {
      ORVANE_INFO("deleting G4VisManager..");
      delete fVisManager;
      fVisManager = nullptr;
    }

    if (fClosedModules > registered)
      ORVANE_ERROR(
          "The use of Geant4Manager seems inconsistent! More Modules ask for deletion than initially registered!");
  } else {
    std::ostringstream message;
    message << fClosedModules << " < " << registered << ", not deleting yet";
    ORVANE_INFO(message);
  }
}

// Uses the particle table's shared iterator, so a call from inside another walk over it would
// upset that walk.
void
Geant4Manager::DumpProcesses()
{
  ORVANE_INFO("dumping process info for all particles--");
  G4ParticleTable::G4PTblDicIterator* const particleIterator = G4ParticleTable::GetParticleTable()->GetIterator();
  particleIterator->reset();
  while ((*particleIterator)()) {
    G4ParticleDefinition* const particle = particleIterator->value();
    utl::LibraryOutput() << "particle  " << particle->GetParticleName() << std::endl;
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (!manager) {
      ORVANE_ERROR("ProcessManager not found!");
      continue;
    }
    const G4ProcessVector* const processes = manager->GetProcessList();
    const G4int n = static_cast<G4int>(processes->size());
    for (G4int i = 0; i < n; ++i) {
      G4VProcess* const process = (*processes)[i];
      G4cout << "process " << process->GetProcessName()
             << (manager->GetProcessActivation(process) ? " active" : " inactive") << G4endl;
    }
  }
}

void
Geant4Manager::SetVerbosity(const int verbosity)
{
  // Nonzero makes Customize list the processes after a switch.
  fVerboseLevel = verbosity;
  G4ParticleTable::G4PTblDicIterator* const particleIterator = G4ParticleTable::GetParticleTable()->GetIterator();
  particleIterator->reset();
  while ((*particleIterator)()) {
    G4ParticleDefinition* const particle = particleIterator->value();
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (!manager)
      continue;
    const G4ProcessVector* const processes = manager->GetProcessList();
    const G4int n = static_cast<G4int>(processes->size());
    for (G4int i = 0; i < n; ++i) {
      G4VProcess* const process = (*processes)[i];
      process->SetVerboseLevel(0);
      std::ostringstream message;
      message << "process: " << process->GetProcessName() << " for " << particle->GetParticleName() << ": "
              << process->GetVerboseLevel();
      ORVANE_INFO(message);
    }
  }
}

}  // namespace tls
