// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4COMPTONSCATTERING_HH
#define G4COMPTONSCATTERING_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4ComptonScattering : public G4VStandInInertProcess {
 public:
  explicit G4ComptonScattering(const G4String& processName = "compt", G4ProcessType type = fElectromagnetic) :
    G4VStandInInertProcess(processName, type)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override { return p.GetParticleName() == "gamma"; }
};

#endif
