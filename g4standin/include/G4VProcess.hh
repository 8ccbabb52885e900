// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VPROCESS_HH
#define G4VPROCESS_HH

// Stand-in for Geant4's process base: name, type, sub-type, verbose level
// and the number of interaction lengths left, with Geant4's six pure
// virtual interaction-length and DoIt operations. Processes are owned by
// the process registry of the stand-in and live until the process ends, as
// Geant4's process table keeps them.

#include "G4ForceCondition.hh"
#include "G4GPILSelection.hh"
#include "G4ProcessType.hh"
#include "globals.hh"

class G4ParticleDefinition;
class G4Step;
class G4Track;
class G4VParticleChange;

class G4VProcess {
 public:
  G4VProcess(const G4String& aName = "NoName", G4ProcessType aType = fNotDefined);
  G4VProcess(const G4VProcess& right);
  virtual ~G4VProcess();
  G4VProcess& operator=(const G4VProcess&) = delete;

  virtual G4double PostStepGetPhysicalInteractionLength(const G4Track& track, G4double previousStepSize,
                                                        G4ForceCondition* condition) = 0;
  virtual G4double AlongStepGetPhysicalInteractionLength(const G4Track& track, G4double previousStepSize,
                                                         G4double currentMinimumStep, G4double& proposedSafety,
                                                         G4GPILSelection* selection) = 0;
  virtual G4double AtRestGetPhysicalInteractionLength(const G4Track& track, G4ForceCondition* condition) = 0;
  virtual G4VParticleChange* PostStepDoIt(const G4Track& track, const G4Step& stepData) = 0;
  virtual G4VParticleChange* AlongStepDoIt(const G4Track& track, const G4Step& stepData) = 0;
  virtual G4VParticleChange* AtRestDoIt(const G4Track& track, const G4Step& stepData) = 0;

  /// Default: true.
  virtual G4bool IsApplicable(const G4ParticleDefinition&) { return true; }
  virtual void BuildPhysicsTable(const G4ParticleDefinition&) {}
  virtual void PreparePhysicsTable(const G4ParticleDefinition&) {}

  const G4String& GetProcessName() const { return theProcessName; }
  G4ProcessType GetProcessType() const { return theProcessType; }
  void SetProcessSubType(G4int value) { theProcessSubType = value; }
  G4int GetProcessSubType() const { return theProcessSubType; }
  void SetVerboseLevel(G4int value) { verboseLevel = value; }
  G4int GetVerboseLevel() const { return verboseLevel; }

  /// Draws a new number of interaction lengths, −ln(u) with u from the
  /// engine of CLHEP::HepRandom.
  virtual void ResetNumberOfInteractionLengthLeft();
  G4double GetNumberOfInteractionLengthLeft() const { return theNumberOfInteractionLengthLeft; }

 protected:
  void ClearNumberOfInteractionLengthLeft() { theNumberOfInteractionLengthLeft = -1.0; }

  G4VParticleChange* pParticleChange = nullptr;
  G4double theNumberOfInteractionLengthLeft = -1.0;
  G4double currentInteractionLength = -1.0;
  G4String theProcessName;
  G4ProcessType theProcessType;
  G4int theProcessSubType = -1;
  G4int verboseLevel = 1;
};

#endif
