// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4DECAY_HH
#define G4DECAY_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4Decay : public G4VStandInInertProcess {
 public:
  explicit G4Decay(const G4String& processName = "Decay") : G4VStandInInertProcess(processName, fDecay) {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetPDGLifeTime() >= 0.0 && p.GetPDGMass() > 0.0;
  }
};

#endif
