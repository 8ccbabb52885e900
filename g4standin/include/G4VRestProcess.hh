// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VRESTPROCESS_HH
#define G4VRESTPROCESS_HH

// Stand-in for Geant4's base of processes acting on particles at rest: the
// along-step and post-step operations never act.

#include "G4VProcess.hh"

class G4VRestProcess : public G4VProcess {
 public:
  G4VRestProcess(const G4String& aName, G4ProcessType aType = fNotDefined);
  G4VRestProcess(G4VRestProcess& right);
  ~G4VRestProcess() override = default;
  G4VRestProcess& operator=(const G4VRestProcess&) = delete;

  /// Draws the interaction lengths and returns them times GetMeanLifeTime.
  G4double AtRestGetPhysicalInteractionLength(const G4Track& track, G4ForceCondition* condition) override;
  G4VParticleChange* AtRestDoIt(const G4Track& track, const G4Step& stepData) override;

  G4double PostStepGetPhysicalInteractionLength(const G4Track&, G4double, G4ForceCondition*) override { return -1.0; }
  G4VParticleChange* PostStepDoIt(const G4Track&, const G4Step&) override { return nullptr; }
  G4double AlongStepGetPhysicalInteractionLength(const G4Track&, G4double, G4double, G4double&,
                                                 G4GPILSelection*) override
  {
    return -1.0;
  }
  G4VParticleChange* AlongStepDoIt(const G4Track&, const G4Step&) override { return nullptr; }

 protected:
  virtual G4double GetMeanLifeTime(const G4Track& aTrack, G4ForceCondition* condition) = 0;
};

#endif
