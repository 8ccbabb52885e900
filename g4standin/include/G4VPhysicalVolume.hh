// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VPHYSICALVOLUME_HH
#define G4VPHYSICALVOLUME_HH

// Stand-in for Geant4's placed volume base. Kept by the stand-in's volume
// store until the process ends, as Geant4's G4PhysicalVolumeStore keeps them.

#include "G4RotationMatrix.hh"
#include "G4ThreeVector.hh"
#include "globals.hh"

// Describes one placement: a logical volume put at a translation, with an optional rotation,
// inside a mother. The name and translation are copied, while the rotation and volumes are kept as
// plain pointers. The mother is remembered only as a logical volume, even when the constructor is
// given a physical one.
class G4LogicalVolume;

class G4VPhysicalVolume {
 public:
  G4VPhysicalVolume(G4RotationMatrix* pRot, const G4ThreeVector& tlate, const G4String& pName,
                    G4LogicalVolume* pLogical, G4VPhysicalVolume* pMother);
  virtual ~G4VPhysicalVolume();
  G4VPhysicalVolume(const G4VPhysicalVolume&) = delete;
  G4VPhysicalVolume& operator=(const G4VPhysicalVolume&) = delete;

  const G4String& GetName() const { return fName; }
  G4LogicalVolume* GetLogicalVolume() const { return flogical; }
  G4LogicalVolume* GetMotherLogical() const { return flmother; }
  const G4RotationMatrix* GetRotation() const { return frot; }
  const G4ThreeVector& GetTranslation() const { return ftrans; }
  virtual G4bool IsMany() const = 0;
  virtual G4int GetCopyNo() const = 0;

 protected:
  // For subclasses that receive the mother as a logical volume and therefore pass a null physical
  // mother to the constructor.
  void SetMotherLogical(G4LogicalVolume* pMother) { flmother = pMother; }

 private:
  G4RotationMatrix* frot;
  G4ThreeVector ftrans;
  G4String fName;
  G4LogicalVolume* flogical;
  G4LogicalVolume* flmother;
};

#endif
