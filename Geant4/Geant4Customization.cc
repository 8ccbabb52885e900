// SPDX-License-Identifier: BSD-3-Clause
#include <tls/G4VPhysicsListCustomization.h>
#include <tls/Geant4Customization.h>

#include <utility>

namespace tls {

// The map in Geant4Manager needs this constructor, since its operator[] creates an empty entry for
// an unknown key.
Geant4Customization::Geant4Customization() : fDetectorConstruction(nullptr), fPhysicsList(nullptr) {}

Geant4Customization::Geant4Customization(std::string name, G4VUserDetectorConstruction* const detectorConstruction,
                                         G4VUserPhysicsList* const physicsList,
                                         G4VUserPrimaryGeneratorAction* const primaryGenerator) :
  fName(std::move(name)),
  fDetectorConstruction(detectorConstruction),
  fPhysicsList(physicsList),
  fPrimaryGenerator(primaryGenerator)
{}

G4VPhysicsListCustomization*
Geant4Customization::GetPhysicsListCustomization() const
{
  if (!fPhysicsList)
    return nullptr;
  // A plain G4VUserPhysicsList yields null as well; Geant4Manager takes null to mean there are no
  // custom cuts or processes to switch.
  return dynamic_cast<G4VPhysicsListCustomization*>(fPhysicsList);
}

}  // namespace tls
