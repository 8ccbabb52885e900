// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VSTANDININERTPROCESS_HH
#define G4VSTANDININERTPROCESS_HH

// Stand-in only (no Geant4 class of this name): the common base of the
// stand-in's named physics processes, which are recorded on particles but
// never transport or interact (their interaction lengths are DBL_MAX).

#include "G4VProcess.hh"

class G4VStandInInertProcess : public G4VProcess {
 public:
  using G4VProcess::G4VProcess;
  G4VStandInInertProcess(const G4VStandInInertProcess&) = delete;
  G4VStandInInertProcess& operator=(const G4VStandInInertProcess&) = delete;

  G4double PostStepGetPhysicalInteractionLength(const G4Track&, G4double, G4ForceCondition* condition) override
  {
    *condition = NotForced;
    return DBL_MAX;
  }
  G4double AlongStepGetPhysicalInteractionLength(const G4Track&, G4double, G4double, G4double&,
                                                 G4GPILSelection* selection) override
  {
    *selection = NotCandidateForSelection;
    return DBL_MAX;
  }
  G4double AtRestGetPhysicalInteractionLength(const G4Track&, G4ForceCondition* condition) override
  {
    *condition = NotForced;
    return DBL_MAX;
  }
  G4VParticleChange* PostStepDoIt(const G4Track&, const G4Step&) override { return nullptr; }
  G4VParticleChange* AlongStepDoIt(const G4Track&, const G4Step&) override { return nullptr; }
  G4VParticleChange* AtRestDoIt(const G4Track&, const G4Step&) override { return nullptr; }
};

#endif
