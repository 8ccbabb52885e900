// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_GEANT4MANAGER_H
#define TLS_GEANT4MANAGER_H

// The one owner of Geant4's run manager in the process. Simulation modules
// register named customizations (tls::Geant4Customization) when they are set
// up, call Customize with their name before they run Geant4, and
// NotifyDelete once when they finish; the call that completes the count of
// registered modules deletes the run manager. The manager creates the run
// manager, the global physics list, the default customization "Default"
// (empty world and default physics) and the output handler once, hands
// Geant4 the framework's detector random stream, and initialises physics on
// the first switch, from every physics list registered by then.
//
// Single-threaded: the manager, Geant4 and the modules run on one thread.

#include <tls/Geant4Customization.h>
#include <tls/GlobalPhysicsList.h>
#include <utl/Singleton.h>
#include <G4RunManager.hh>
#include <G4VUserPhysicsList.hh>

#include <map>
#include <string>

class G4VisManager;

namespace tls {

class Geant4Manager : public utl::Singleton<Geant4Manager> {
 public:
  /// The run manager; null once NotifyDelete has deleted it (it is never
  /// created again).
  G4RunManager* GetRunManager() { return fRunManager; }

  /// Replaces the physics list of "Default" (also in the global list; the
  /// replaced list is not deleted). Throws utl::OrvaneException once physics
  /// has been initialised, or after the run manager has been deleted.
  void SetDefaultPhysicsList(G4VUserPhysicsList* physicsList);
  /// Remembers `visManager`, deleted with the run manager. Throws
  /// utl::OrvaneException when one is registered already.
  void AddVisManager(G4VisManager* visManager);
  /// Keeps a copy of `customization` under its name (replacing one of that
  /// name), registers its physics list in the global list under that name
  /// and builds its geometry once. Throws utl::OrvaneException after the run
  /// manager has been deleted.
  void AddCustomization(Geant4Customization& customization);
  /// Switches the run manager to the customization `name`, passing through
  /// the default state; the first switch initialises physics. Nothing
  /// happens when `name` is the current customization. Throws
  /// utl::OrvaneException for an unknown name or after the run manager has
  /// been deleted. A customization without geometry keeps the default world.
  void Customize(const std::string& name);
  /// Back to the default geometry, cuts and processes (if a customization
  /// was current) and no user actions; the current name stays recorded.
  /// Nothing once the run manager has been deleted.
  void Reset();
  /// Called once by every module when it finishes; the call that completes
  /// the count of registered modules deletes the run manager and any
  /// registered visualisation manager.
  void NotifyDelete();
  /// Writes every particle's name to standard output and its processes with
  /// their activation to G4cout (and so to the logger).
  void DumpProcesses();

 private:
  Geant4Manager();
  ~Geant4Manager() = default;
  friend class utl::Singleton<Geant4Manager>;

  void InitPhysics();
  void SetVerbosity(int verbosity);

  G4RunManager* fRunManager;
  GlobalPhysicsList* fMasterPhysicsList;
  G4VisManager* fVisManager;
  bool fPhysicsInitialized;
  unsigned int fClosedModules;
  unsigned int fVerboseLevel;
  std::map<std::string, Geant4Customization> fCustomizations;
  std::string fCurrentCustomization;
};

}  // namespace tls

#endif
