// SPDX-License-Identifier: BSD-3-Clause
#include <tls/GlobalGeometry.h>

#include <G4Box.hh>
#include <G4Material.hh>
#include <G4NistManager.hh>
#include <G4PVPlacement.hh>
#include <G4SystemOfUnits.hh>
#include <G4ThreeVector.hh>
#include <G4VisAttributes.hh>

namespace tls {

// A call builds new volumes and leaves the members pointing at the latest ones; the material is
// found again rather than rebuilt.
G4VPhysicalVolume*
GlobalGeometry::Construct()
{
  G4Material* const vacuum = G4NistManager::Instance()->FindOrBuildMaterial("G4_Galactic", true, false);
  // G4Box takes half lengths, so the hall measures 6 m by 2 m by 2 m.
  G4Box* const hall = new G4Box("GlobalExperimentalHall_box", 3 * m, 1 * m, 1 * m);
  fLogicalWorld = new G4LogicalVolume(hall, vacuum, "GlobalExperimentalHall_log", nullptr, nullptr, nullptr, true);
  fLogicalWorld->SetVisAttributes(G4VisAttributes::GetInvisible());
  // The null mother volume makes this the world.
  fIlogicalWorld =
      new G4PVPlacement(nullptr, G4ThreeVector(), "GlobalExperimentalHall", fLogicalWorld, nullptr, false, 0, false);
  return fIlogicalWorld;
}

}  // namespace tls
