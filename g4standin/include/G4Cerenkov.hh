// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4CERENKOV_HH
#define G4CERENKOV_HH

// Stand-in for Geant4's Cherenkov process: applicability and the two step
// settings the run management uses; it never emits photons.

#include "G4ParticleDefinition.hh"
#include "G4VStandInInertProcess.hh"

class G4Cerenkov : public G4VStandInInertProcess {
 public:
  explicit G4Cerenkov(const G4String& processName = "Cerenkov", G4ProcessType type = fElectromagnetic) :
    G4VStandInInertProcess(processName, type)
  {}

  /// Charged, massive, not short-lived particles other than the charged geantino.
  G4bool IsApplicable(const G4ParticleDefinition& p) override
  {
    return p.GetPDGCharge() != 0.0 && p.GetPDGMass() != 0.0 && p.GetParticleName() != "chargedgeantino" &&
           !p.IsShortLived();
  }

  void SetTrackSecondariesFirst(const G4bool state) { fTrackSecondariesFirst = state; }
  G4bool GetTrackSecondariesFirst() const { return fTrackSecondariesFirst; }
  void SetMaxNumPhotonsPerStep(const G4int NumPhotons) { fMaxPhotons = NumPhotons; }
  G4int GetMaxNumPhotonsPerStep() const { return fMaxPhotons; }

 private:
  G4bool fTrackSecondariesFirst = true;
  G4int fMaxPhotons = 100;
};

#endif
