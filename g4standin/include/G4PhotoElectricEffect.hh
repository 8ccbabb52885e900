// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PHOTOELECTRICEFFECT_HH
#define G4PHOTOELECTRICEFFECT_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4PhotoElectricEffect : public G4VStandInInertProcess {
 public:
  explicit G4PhotoElectricEffect(const G4String& processName = "phot", G4ProcessType type = fElectromagnetic) :
    G4VStandInInertProcess(processName, type)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override { return p.GetParticleName() == "gamma"; }
};

#endif
