// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4EBREMSSTRAHLUNG_HH
#define G4EBREMSSTRAHLUNG_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4eBremsstrahlung : public G4VStandInInertProcess {
 public:
  explicit G4eBremsstrahlung(const G4String& processName = "eBrem") :
    G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetParticleName() == "e-" || p.GetParticleName() == "e+";
  }
};

#endif
