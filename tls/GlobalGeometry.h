// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_GLOBALGEOMETRY_H
#define TLS_GLOBALGEOMETRY_H

// The geometry of the default customization: an empty, invisible world box
// of vacuum (6 m × 2 m × 2 m, "GlobalExperimentalHall"). The Geant4 manager
// installs it at start-up and whenever it leaves a module's customization,
// so that Geant4 always has a valid world.

#include <G4LogicalVolume.hh>
#include <G4VPhysicalVolume.hh>
#include <G4VUserDetectorConstruction.hh>

namespace tls {

class GlobalGeometry : public G4VUserDetectorConstruction {
 public:
  GlobalGeometry() = default;
  ~GlobalGeometry() override = default;
  GlobalGeometry(const GlobalGeometry&) = delete;
  GlobalGeometry& operator=(const GlobalGeometry&) = delete;

  /// Builds a new world on every call (earlier ones stay in Geant4's volume
  /// stores) and returns its placement.
  G4VPhysicalVolume* Construct() override;

 private:
  G4LogicalVolume* fLogicalWorld = nullptr;
  G4VPhysicalVolume* fIlogicalWorld = nullptr;
};

}  // namespace tls

#endif
