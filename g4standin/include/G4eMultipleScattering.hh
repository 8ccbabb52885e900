// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4EMULTIPLESCATTERING_HH
#define G4EMULTIPLESCATTERING_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4eMultipleScattering : public G4VStandInInertProcess {
 public:
  explicit G4eMultipleScattering(const G4String& processName = "msc") :
    G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetPDGCharge() != 0.0 && p.GetPDGMass() < CLHEP::MeV;
  }
};

#endif
