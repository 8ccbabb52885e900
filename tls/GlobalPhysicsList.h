// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_GLOBALPHYSICSLIST_H
#define TLS_GLOBALPHYSICSLIST_H

// The one physics list the Geant4 run manager is given: a composite of the
// physics lists of every customization, each registered under its
// customization's name. When Geant4 builds physics, every registered list
// constructs its particles and processes, so the union of all modules'
// physics exists from the start. Owns the registered lists.

#include <G4String.hh>
#include <G4VUserPhysicsList.hh>
#include <globals.hh>

#include <vector>

namespace tls {

class GlobalPhysicsList : public G4VUserPhysicsList {
 public:
  /// No lists registered.
  GlobalPhysicsList() = default;
  /// Logs "destructing global physics list" and deletes every registered
  /// list (once, should the same list be registered under several names).
  ~GlobalPhysicsList() override;
  GlobalPhysicsList(const GlobalPhysicsList&) = delete;
  GlobalPhysicsList& operator=(const GlobalPhysicsList&) = delete;

  /// Each registered list's ConstructParticle, in registration order.
  void ConstructParticle() override;
  /// Geant4's transportation for all particles, then each registered list's
  /// ConstructProcess in registration order.
  void ConstructProcess() override;
  /// Geant4's default production cuts; the registered lists' own SetCuts
  /// are not called.
  void SetCuts() override;

  /// Appends `physicsList` (may be null) under a new `name`, or replaces the
  /// list of a registered `name` in place; a replaced list is not deleted
  /// (it may be the same object registered again).
  void RegisterPhysics(const G4String& name, G4VUserPhysicsList* physicsList);
  /// The list registered under `name`, or null.
  const G4VUserPhysicsList* GetPhysics(const G4String& name) const;
  /// Geant4 verbose level 1 (true) or 0 (false) for every registered list;
  /// the composite's own level is unchanged.
  void SetVerboseLevel(bool verbosity);

 private:
  std::vector<G4String> fPhysicsVectorNames;
  std::vector<G4VUserPhysicsList*> fPhysicsVector;
};

}  // namespace tls

#endif
