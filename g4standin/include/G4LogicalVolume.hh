// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4LOGICALVOLUME_HH
#define G4LOGICALVOLUME_HH

// Stand-in for Geant4's logical volume: solid, material, name and
// visualisation attributes. Kept by the stand-in's volume store until the
// process ends, as Geant4's G4LogicalVolumeStore keeps them.

#include "G4VisAttributes.hh"
#include "globals.hh"

#include <memory>

class G4FieldManager;
class G4Material;
class G4UserLimits;
class G4VSensitiveDetector;
class G4VSolid;

class G4LogicalVolume {
 public:
  G4LogicalVolume(G4VSolid* pSolid, G4Material* pMaterial, const G4String& name, G4FieldManager* pFieldMgr = nullptr,
                  G4VSensitiveDetector* pSDetector = nullptr, G4UserLimits* pULimits = nullptr, G4bool optimise = true);
  virtual ~G4LogicalVolume();
  G4LogicalVolume(const G4LogicalVolume&) = delete;
  G4LogicalVolume& operator=(const G4LogicalVolume&) = delete;

  const G4String& GetName() const { return fName; }
  G4VSolid* GetSolid() const { return fSolid; }
  G4Material* GetMaterial() const { return fMaterial; }
  G4FieldManager* GetFieldManager() const { return fFieldManager; }
  G4VSensitiveDetector* GetSensitiveDetector() const { return fSensitiveDetector; }
  G4UserLimits* GetUserLimits() const { return fUserLimits; }
  G4bool IsToOptimise() const { return fOptimise; }

  /// Keeps a copy of `VA`.
  void SetVisAttributes(const G4VisAttributes& VA);
  /// Keeps the pointer (not owned).
  void SetVisAttributes(const G4VisAttributes* pVA);
  /// nullptr until set.
  const G4VisAttributes* GetVisAttributes() const { return fVisAttributes.get(); }

 private:
  G4String fName;
  G4VSolid* fSolid;
  G4Material* fMaterial;
  G4FieldManager* fFieldManager;
  G4VSensitiveDetector* fSensitiveDetector;
  G4UserLimits* fUserLimits;
  G4bool fOptimise;
  std::shared_ptr<const G4VisAttributes> fVisAttributes;
};

#endif
