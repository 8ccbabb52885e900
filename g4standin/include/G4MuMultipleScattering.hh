// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4MUMULTIPLESCATTERING_HH
#define G4MUMULTIPLESCATTERING_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4MuMultipleScattering : public G4VStandInInertProcess {
 public:
  explicit G4MuMultipleScattering(const G4String& processName = "muMsc") :
    G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override { return p.GetPDGCharge() != 0.0 && !p.IsShortLived(); }
};

#endif
