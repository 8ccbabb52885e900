// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VUSERDETECTORCONSTRUCTION_HH
#define G4VUSERDETECTORCONSTRUCTION_HH

class G4VPhysicalVolume;

/// Stand-in for Geant4's user geometry: Construct() returns the placed world.
class G4VUserDetectorConstruction {
 public:
  G4VUserDetectorConstruction() = default;
  virtual ~G4VUserDetectorConstruction() = default;
  virtual G4VPhysicalVolume* Construct() = 0;
  virtual void ConstructSDandField() {}
};

#endif
