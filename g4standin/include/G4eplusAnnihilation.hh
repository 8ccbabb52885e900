// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4EPLUSANNIHILATION_HH
#define G4EPLUSANNIHILATION_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4eplusAnnihilation : public G4VStandInInertProcess {
 public:
  explicit G4eplusAnnihilation(const G4String& processName = "annihil") :
    G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override { return p.GetParticleName() == "e+"; }
};

#endif
