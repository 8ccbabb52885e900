// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4RUNMANAGER_HH
#define G4RUNMANAGER_HH

// Stand-in for Geant4's sequential run manager, one per process. As in
// Geant4: handing it a physics list constructs that list's particles;
// Initialize() builds the world from the detector construction (unless a
// world was defined already) and, once, the list's process managers,
// processes and cuts; deleting it deletes the detector construction, the
// physics list and the six user actions it holds at that moment, then the
// command interpreter (G4UImanager::GetUIpointer() is null afterwards).

#include "globals.hh"

class G4UserEventAction;
class G4UserRunAction;
class G4UserStackingAction;
class G4UserSteppingAction;
class G4UserTrackingAction;
class G4VPhysicalVolume;
class G4VUserDetectorConstruction;
class G4VUserPhysicsList;
class G4VUserPrimaryGeneratorAction;

class G4RunManager {
 public:
  /// The run manager of the process, or nullptr when none exists.
  static G4RunManager* GetRunManager();

  /// Throws std::logic_error when a run manager exists already (Geant4
  /// stops the program then).
  G4RunManager();
  virtual ~G4RunManager();
  G4RunManager(const G4RunManager&) = delete;
  G4RunManager& operator=(const G4RunManager&) = delete;

  /// Throws std::logic_error without a detector construction or physics list.
  virtual void Initialize();
  virtual void DefineWorldVolume(G4VPhysicalVolume* worldVol, G4bool topologyIsChanged = true);
  void PhysicsHasBeenModified() { ++fPhysicsModifications; }

  virtual void SetUserInitialization(G4VUserDetectorConstruction* userInit);
  virtual void SetUserInitialization(G4VUserPhysicsList* userInit);
  virtual void SetUserAction(G4UserRunAction* userAction);
  virtual void SetUserAction(G4VUserPrimaryGeneratorAction* userAction);
  virtual void SetUserAction(G4UserEventAction* userAction);
  virtual void SetUserAction(G4UserStackingAction* userAction);
  virtual void SetUserAction(G4UserTrackingAction* userAction);
  virtual void SetUserAction(G4UserSteppingAction* userAction);

  const G4VUserDetectorConstruction* GetUserDetectorConstruction() const { return userDetector; }
  const G4VUserPhysicsList* GetUserPhysicsList() const { return physicsList; }
  const G4UserRunAction* GetUserRunAction() const { return userRunAction; }
  const G4VUserPrimaryGeneratorAction* GetUserPrimaryGeneratorAction() const { return userPrimaryGeneratorAction; }
  const G4UserEventAction* GetUserEventAction() const { return userEventAction; }
  const G4UserStackingAction* GetUserStackingAction() const { return userStackingAction; }
  const G4UserTrackingAction* GetUserTrackingAction() const { return userTrackingAction; }
  const G4UserSteppingAction* GetUserSteppingAction() const { return userSteppingAction; }

  // Stand-in only (Geant4 keeps these in its kernel): what the run manager
  // was asked to do, for tests of the code that drives it.
  G4VPhysicalVolume* StandInCurrentWorld() const { return fCurrentWorld; }
  G4int StandInWorldDefinitions() const { return fWorldDefinitions; }
  G4int StandInPhysicsModifications() const { return fPhysicsModifications; }
  G4bool StandInPhysicsInitialized() const { return fPhysicsInitialized; }

 private:
  G4VUserDetectorConstruction* userDetector = nullptr;
  G4VUserPhysicsList* physicsList = nullptr;
  G4UserRunAction* userRunAction = nullptr;
  G4VUserPrimaryGeneratorAction* userPrimaryGeneratorAction = nullptr;
  G4UserEventAction* userEventAction = nullptr;
  G4UserStackingAction* userStackingAction = nullptr;
  G4UserTrackingAction* userTrackingAction = nullptr;
  G4UserSteppingAction* userSteppingAction = nullptr;

  G4VPhysicalVolume* fCurrentWorld = nullptr;
  G4bool fGeometryInitialized = false;
  G4bool fPhysicsInitialized = false;
  G4int fWorldDefinitions = 0;
  G4int fPhysicsModifications = 0;
};

#endif
