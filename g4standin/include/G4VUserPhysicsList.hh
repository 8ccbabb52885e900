// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VUSERPHYSICSLIST_HH
#define G4VUSERPHYSICSLIST_HH

// Stand-in for Geant4's physics-list base. As in Geant4, the run manager
// calls ConstructParticle() when the list is handed to it
// (SetUserInitialization) and, at Initialize(), Construct(): a process
// manager for every particle, then ConstructProcess(), then SetCuts().

#include "G4ParticleTable.hh"
#include "globals.hh"

class G4VUserPhysicsList {
 public:
  G4VUserPhysicsList();
  virtual ~G4VUserPhysicsList() = default;
  G4VUserPhysicsList(const G4VUserPhysicsList&) = delete;
  G4VUserPhysicsList& operator=(const G4VUserPhysicsList&) = delete;

  virtual void ConstructParticle() = 0;
  virtual void ConstructProcess() = 0;
  /// Default: SetCutsWithDefault().
  virtual void SetCuts();

  /// Process managers for particles without one, then ConstructProcess().
  void Construct();

  void SetVerboseLevel(G4int value) { verboseLevel = value; }
  G4int GetVerboseLevel() const { return verboseLevel; }
  void SetDefaultCutValue(G4double newCutValue) { defaultCutValue = newCutValue; }
  G4double GetDefaultCutValue() const { return defaultCutValue; }

 protected:
  /// Gives Geant4's transportation process (one shared object) to every
  /// particle that is not short-lived, first in the along-step and
  /// post-step loops.
  void AddTransportation();
  /// Production cuts of the default value (0.7 mm).
  void SetCutsWithDefault();
  void InitializeProcessManager();
  G4ParticleTable::G4PTblDicIterator* GetParticleIterator() const;

  G4ParticleTable* theParticleTable;
  G4int verboseLevel = 1;
  G4double defaultCutValue;
};

#endif
