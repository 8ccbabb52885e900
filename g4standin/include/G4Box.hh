// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4BOX_HH
#define G4BOX_HH

#include "G4VSolid.hh"

/// Stand-in for Geant4's box, given by its half-lengths (mm); each must be
/// positive (std::invalid_argument otherwise).
class G4Box : public G4VSolid {
 public:
  G4Box(const G4String& pName, G4double pX, G4double pY, G4double pZ);

  G4double GetXHalfLength() const { return fDx; }
  G4double GetYHalfLength() const { return fDy; }
  G4double GetZHalfLength() const { return fDz; }

 private:
  G4double fDx;
  G4double fDy;
  G4double fDz;
};

#endif
