// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4MATERIAL_HH
#define G4MATERIAL_HH

#include "globals.hh"

/// Stand-in for Geant4's material: name and density (Geant4 units). Built
/// by G4NistManager, kept until the process ends.
class G4Material {
 public:
  G4Material(const G4String& name, G4double density) : fName(name), fDensity(density) {}
  G4Material(const G4Material&) = delete;
  G4Material& operator=(const G4Material&) = delete;

  const G4String& GetName() const { return fName; }
  G4double GetDensity() const { return fDensity; }

 private:
  G4String fName;
  G4double fDensity;
};

#endif
