// SPDX-License-Identifier: BSD-3-Clause
#include "G4RunManager.hh"

#include "G4UImanager.hh"
#include "G4UserEventAction.hh"
#include "G4UserRunAction.hh"
#include "G4UserStackingAction.hh"
#include "G4UserSteppingAction.hh"
#include "G4UserTrackingAction.hh"
#include "G4VUserDetectorConstruction.hh"
#include "G4VUserPhysicsList.hh"
#include "G4VUserPrimaryGeneratorAction.hh"

#include <stdexcept>

namespace {
// The one live run manager: set by the constructor and cleared by the destructor, after which a
// new one may be made.
G4RunManager* gRunManager = nullptr;
}

G4RunManager*
G4RunManager::GetRunManager()
{
  return gRunManager;
}

G4RunManager::G4RunManager()
{
  // Thrown before the assignment below. The destructor does not run for an object whose
  // constructor throws, so the first manager stays registered.
  if (gRunManager)
    throw std::logic_error("G4RunManager: attempt to create a second run manager");
  gRunManager = this;
}

G4RunManager::~G4RunManager()
{
  // As Geant4 does: the run manager owns what it holds when it goes.
  delete userDetector;
  delete physicsList;
  delete userRunAction;
  delete userPrimaryGeneratorAction;
  delete userEventAction;
  delete userStackingAction;
  delete userTrackingAction;
  delete userSteppingAction;
  // Geant4's kernel goes last, and with it the command interpreter.
  delete G4UImanager::GetUIpointer();
  // Cleared last, so GetRunManager() still finds this manager while the destructors of the user's
  // objects run.
  gRunManager = nullptr;
}

// Geometry comes first, then physics, each done once: a flag is set only after its step has
// returned, so a step that threw is tried again by the next call, and a completed one is skipped.
void
G4RunManager::Initialize()
{
  if (!fGeometryInitialized) {
    if (!userDetector)
      throw std::logic_error("G4RunManager::Initialize: G4VUserDetectorConstruction is not defined");
    fCurrentWorld = userDetector->Construct();
    fGeometryInitialized = true;
  }
  if (!fPhysicsInitialized) {
    if (!physicsList)
      throw std::logic_error("G4RunManager::Initialize: G4VUserPhysicsList is not defined");
    // Relies on SetUserInitialization having defined the particles, because Construct() gives a
    // process manager to those already in the table.
    physicsList->Construct();
    physicsList->SetCuts();
    fPhysicsInitialized = true;
  }
}

// Also marks the geometry as initialized, so a later Initialize() neither asks for a detector
// construction nor replaces this world with one. The flag argument is ignored.
void
G4RunManager::DefineWorldVolume(G4VPhysicalVolume* const worldVol, const G4bool)
{
  if (!worldVol)
    throw std::logic_error("G4RunManager::DefineWorldVolume: null world volume");
  fCurrentWorld = worldVol;
  fGeometryInitialized = true;
  ++fWorldDefinitions;
}

// The manager takes ownership: the destructor deletes the pointer, so it must come from new and
// the caller must not delete it. The same holds for the physics list and the user actions.
void
G4RunManager::SetUserInitialization(G4VUserDetectorConstruction* const userInit)
{
  userDetector = userInit;
}

void
G4RunManager::SetUserInitialization(G4VUserPhysicsList* const userInit)
{
  physicsList = userInit;
  // Geant4's kernel defines the list's particles as soon as it receives it.
  if (physicsList)
    physicsList->ConstructParticle();
}

void
G4RunManager::SetUserAction(G4UserRunAction* const userAction)
{
  userRunAction = userAction;
}

void
G4RunManager::SetUserAction(G4VUserPrimaryGeneratorAction* const userAction)
{
  userPrimaryGeneratorAction = userAction;
}

void
G4RunManager::SetUserAction(G4UserEventAction* const userAction)
{
  userEventAction = userAction;
}

void
G4RunManager::SetUserAction(G4UserStackingAction* const userAction)
{
  userStackingAction = userAction;
}

void
G4RunManager::SetUserAction(G4UserTrackingAction* const userAction)
{
  userTrackingAction = userAction;
}

void
G4RunManager::SetUserAction(G4UserSteppingAction* const userAction)
{
  userSteppingAction = userAction;
}
