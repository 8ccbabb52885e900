// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4HIONISATION_HH
#define G4HIONISATION_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4hIonisation : public G4VStandInInertProcess {
 public:
  explicit G4hIonisation(const G4String& processName = "hIoni") : G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetPDGCharge() != 0.0 && p.GetPDGMass() > CLHEP::MeV && !p.IsShortLived();
  }
};

#endif
