// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VSOLID_HH
#define G4VSOLID_HH

// Stand-in for Geant4's solid base. Solids are kept by the stand-in's solid
// store until the process ends, as Geant4's G4SolidStore keeps them.

#include "globals.hh"

class G4VSolid {
 public:
  explicit G4VSolid(const G4String& name);
  virtual ~G4VSolid();
  G4VSolid(const G4VSolid&) = delete;
  G4VSolid& operator=(const G4VSolid&) = delete;

  const G4String& GetName() const { return fshapeName; }

 private:
  G4String fshapeName;
};

#endif
