// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <tls/GlobalGeometry.h>
#include <G4Box.hh>
#include <G4LogicalVolume.hh>
#include <G4Material.hh>
#include <G4PVPlacement.hh>
#include <G4SystemOfUnits.hh>

#include <gtest/gtest.h>

namespace {

// Calls Construct directly, without a run manager, and reads the result back through the returned
// volume. One test checks that repeated calls give separate volumes with the same properties, the
// other that the world is not drawn.
TEST(GlobalGeometry, EveryConstructBuildsAnEqualButDistinctWorld)
{
  tls::GlobalGeometry geometry;
  G4VPhysicalVolume* const first = geometry.Construct();
  G4VPhysicalVolume* const second = geometry.Construct();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // New placements around one shared logical volume would pass the check above but not this one.
  EXPECT_NE(first->GetLogicalVolume(), second->GetLogicalVolume());

  // Both worlds are held against the same literal values, which is what makes them equal.
  for (G4VPhysicalVolume* const world : {first, second}) {
    EXPECT_EQ(world->GetName(), "GlobalExperimentalHall");
    EXPECT_EQ(world->GetRotation(), nullptr);
    EXPECT_EQ(world->GetTranslation(), G4ThreeVector(0, 0, 0));
    // Having no mother volume is what marks a placement as the world.
    EXPECT_EQ(world->GetMotherLogical(), nullptr);
    EXPECT_FALSE(world->IsMany());
    EXPECT_EQ(world->GetCopyNo(), 0);

    const G4LogicalVolume* const logical = world->GetLogicalVolume();
    EXPECT_EQ(logical->GetName(), "GlobalExperimentalHall_log");
    EXPECT_EQ(logical->GetMaterial()->GetName(), "G4_Galactic");
    EXPECT_EQ(logical->GetFieldManager(), nullptr);
    EXPECT_EQ(logical->GetSensitiveDetector(), nullptr);
    EXPECT_EQ(logical->GetUserLimits(), nullptr);

    const G4Box* const box = dynamic_cast<const G4Box*>(logical->GetSolid());
    // The cast gives null for a solid of another shape, and the lines below dereference it.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetName(), "GlobalExperimentalHall_box");
    // A 6 m × 2 m × 2 m hall, in Geant4's millimetres.
    EXPECT_DOUBLE_EQ(box->GetXHalfLength(), 3000.0);
    EXPECT_DOUBLE_EQ(box->GetYHalfLength(), 1000.0);
    EXPECT_DOUBLE_EQ(box->GetZHalfLength(), 1000.0);
  }
  // Compares pointers: unlike the volumes, the material must be one object used by both worlds.
  EXPECT_EQ(first->GetLogicalVolume()->GetMaterial(), second->GetLogicalVolume()->GetMaterial());
}

TEST(GlobalGeometry, WorldIsInvisible)
{
  tls::GlobalGeometry geometry;
  const G4VisAttributes* const attributes = geometry.Construct()->GetLogicalVolume()->GetVisAttributes();
  // Without attributes Geant4 would draw the volume with its defaults, so they must be present to
  // hide it.
  ASSERT_NE(attributes, nullptr);
  EXPECT_FALSE(attributes->IsVisible());
}

}  // namespace
