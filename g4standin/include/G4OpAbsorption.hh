// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4OPABSORPTION_HH
#define G4OPABSORPTION_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4OpAbsorption : public G4VStandInInertProcess {
 public:
  explicit G4OpAbsorption(const G4String& processName = "OpAbsorption", G4ProcessType type = fOptical) :
    G4VStandInInertProcess(processName, type)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override { return p.GetParticleName() == "opticalphoton"; }
};

#endif
