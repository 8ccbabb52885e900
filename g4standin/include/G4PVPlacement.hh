// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PVPLACEMENT_HH
#define G4PVPLACEMENT_HH

#include "G4VPhysicalVolume.hh"

/// Stand-in for Geant4's single placement of a logical volume.
class G4PVPlacement : public G4VPhysicalVolume {
 public:
  /// Mother given as a placed volume (nullptr: this is a world).
  G4PVPlacement(G4RotationMatrix* pRot, const G4ThreeVector& tlate, const G4String& pName, G4LogicalVolume* pLogical,
                G4VPhysicalVolume* pMother, G4bool pMany, G4int pCopyNo, G4bool pSurfChk = false);
  /// Mother given as a logical volume (nullptr: this is a world).
  G4PVPlacement(G4RotationMatrix* pRot, const G4ThreeVector& tlate, G4LogicalVolume* pCurrentLogical,
                const G4String& pName, G4LogicalVolume* pMotherLogical, G4bool pMany, G4int pCopyNo,
                G4bool pSurfChk = false);

  G4bool IsMany() const override { return fmany; }
  G4int GetCopyNo() const override { return fcopyNo; }
  G4bool GetCheckOverlaps() const { return fcheck; }

 private:
  G4bool fmany;
  G4int fcopyNo;
  G4bool fcheck;
};

#endif
