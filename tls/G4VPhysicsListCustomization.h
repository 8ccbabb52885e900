// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_G4VPHYSICSLISTCUSTOMIZATION_H
#define TLS_G4VPHYSICSLISTCUSTOMIZATION_H

// What a module's physics list implements when some of its processes or
// production cuts must be in force only while the module's customization is
// the current one. The Geant4 manager switches them: every list's custom
// processes off right after physics has been initialised and whenever its
// customization is left, on when its customization is entered.

#include <G4String.hh>
#include <G4VUserPhysicsList.hh>
#include <globals.hh>

class G4UImanager;

namespace tls {

class G4VPhysicsListCustomization : public virtual G4VUserPhysicsList {
 public:
  /// `name` is kept for the concrete list.
  explicit G4VPhysicsListCustomization(const G4String& name) : fName(name) {}
  ~G4VPhysicsListCustomization() override = default;

  /// The list's ordinary production cuts.
  void SetCuts() override = 0;
  void ConstructParticle() override = 0;
  void ConstructProcess() override = 0;
  /// The cuts the owning module wants while its customization is current.
  virtual void SetCustomCuts() = 0;
  /// Switches the custom processes on; true when Geant4 must be told that
  /// the physics changed.
  virtual G4bool ActivateCustomProcesses() = 0;
  /// Switches the custom processes off; true as for ActivateCustomProcesses.
  virtual G4bool InactivateCustomProcesses() = 0;

 protected:
  /// Geant4's command interpreter; set by the concrete list's constructor.
  G4UImanager* fUImanager = nullptr;
  G4String fName;
};

}  // namespace tls

#endif
