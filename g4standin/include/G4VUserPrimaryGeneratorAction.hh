// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VUSERPRIMARYGENERATORACTION_HH
#define G4VUSERPRIMARYGENERATORACTION_HH

class G4Event;

/// Stand-in for Geant4's primary generator base.
class G4VUserPrimaryGeneratorAction {
 public:
  G4VUserPrimaryGeneratorAction() = default;
  virtual ~G4VUserPrimaryGeneratorAction() = default;
  virtual void GeneratePrimaries(G4Event* anEvent) = 0;
};

#endif
