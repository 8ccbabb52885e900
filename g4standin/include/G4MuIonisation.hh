// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4MUIONISATION_HH
#define G4MUIONISATION_HH

// Stand-in for Geant4's process of this name: recorded on particles, never acts.

#include "G4ParticleDefinition.hh"
#include "G4SystemOfUnits.hh"
#include "G4VStandInInertProcess.hh"

class G4MuIonisation : public G4VStandInInertProcess {
 public:
  explicit G4MuIonisation(const G4String& processName = "muIoni") :
    G4VStandInInertProcess(processName, fElectromagnetic)
  {}

  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetPDGCharge() != 0.0 && p.GetPDGMass() > 10.0 * CLHEP::MeV;
  }
};

#endif
