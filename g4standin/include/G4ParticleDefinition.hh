// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PARTICLEDEFINITION_HH
#define G4PARTICLEDEFINITION_HH

// Stand-in for Geant4's particle definition: name, PDG properties and the
// process manager the physics list attaches. Definitions are created by the
// particle constructors (G4Gamma, G4LeptonConstructor, ...), inserted into
// G4ParticleTable and live until the process ends.

#include "globals.hh"

#include <memory>

class G4ProcessManager;

class G4ParticleDefinition {
 public:
  /// `aName` unique; `mass` and `width` in Geant4 energy units, `charge` in
  /// units of the positron charge, `lifeTime` in ns (negative: stable).
  G4ParticleDefinition(const G4String& aName, G4double mass, G4double width, G4double charge, const G4String& pType,
                       G4int encoding, G4bool stable, G4double lifeTime, G4bool shortlived = false);
  virtual ~G4ParticleDefinition();
  G4ParticleDefinition(const G4ParticleDefinition&) = delete;
  G4ParticleDefinition& operator=(const G4ParticleDefinition&) = delete;

  const G4String& GetParticleName() const { return theParticleName; }
  G4double GetPDGMass() const { return thePDGMass; }
  G4double GetPDGWidth() const { return thePDGWidth; }
  G4double GetPDGCharge() const { return thePDGCharge; }
  const G4String& GetParticleType() const { return theParticleType; }
  G4int GetPDGEncoding() const { return thePDGEncoding; }
  G4bool GetPDGStable() const { return thePDGStable; }
  G4double GetPDGLifeTime() const { return thePDGLifeTime; }
  G4bool IsShortLived() const { return isShortLived; }

  G4ProcessManager* GetProcessManager() const { return theProcessManager.get(); }
  /// Takes ownership of `aProcessManager`.
  void SetProcessManager(G4ProcessManager* aProcessManager);

 private:
  G4String theParticleName;
  G4double thePDGMass;
  G4double thePDGWidth;
  G4double thePDGCharge;
  G4String theParticleType;
  G4int thePDGEncoding;
  G4bool thePDGStable;
  G4double thePDGLifeTime;
  G4bool isShortLived;
  std::unique_ptr<G4ProcessManager> theProcessManager;
};

#endif
