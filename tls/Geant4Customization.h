// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_GEANT4CUSTOMIZATION_H
#define TLS_GEANT4CUSTOMIZATION_H

// A module's Geant4 set-up as a named bundle: geometry, physics list,
// primary generator and the five kinds of user action. The module hands it
// to tls::Geant4Manager, which keeps a copy under the name and switches the
// one run manager of the process to it on request.
//
// Ownership: the detector construction is never deleted by the bundle; the
// physics list is taken over by the global physics list once the bundle is
// registered; the primary generator, the five actions and the run-manager
// reference are shared between copies and deleted with the last copy.

#include <G4RunManager.hh>
#include <G4UserEventAction.hh>
#include <G4UserRunAction.hh>
#include <G4UserStackingAction.hh>
#include <G4UserSteppingAction.hh>
#include <G4UserTrackingAction.hh>
#include <G4VUserDetectorConstruction.hh>
#include <G4VUserPhysicsList.hh>
#include <G4VUserPrimaryGeneratorAction.hh>

#include <boost/shared_ptr.hpp>

#include <string>

namespace tls {

class G4VPhysicsListCustomization;

class Geant4Customization {
 public:
  /// Empty name, null pointers.
  Geant4Customization();
  /// Takes shared ownership of `primaryGenerator` (may be null); the two
  /// plain pointers may be null as well.
  Geant4Customization(std::string name, G4VUserDetectorConstruction* detectorConstruction,
                      G4VUserPhysicsList* physicsList, G4VUserPrimaryGeneratorAction* primaryGenerator);
  virtual ~Geant4Customization() = default;
  Geant4Customization(const Geant4Customization&) = default;
  Geant4Customization& operator=(const Geant4Customization&) = default;

  std::string GetName() const { return fName; }

  void SetPhysicsList(G4VUserPhysicsList* physicsList) { fPhysicsList = physicsList; }
  void SetDetectorConstruction(G4VUserDetectorConstruction* detectorConstruction)
  {
    fDetectorConstruction = detectorConstruction;
  }
  /// The setters of the owned members take shared ownership of their argument.
  void SetStackingAction(G4UserStackingAction* action) { fStackingAction.reset(action); }
  void SetTrackingAction(G4UserTrackingAction* action) { fTrackingAction.reset(action); }
  void SetSteppingAction(G4UserSteppingAction* action) { fSteppingAction.reset(action); }
  void SetEventAction(G4UserEventAction* action) { fEventAction.reset(action); }
  void SetRunAction(G4UserRunAction* action) { fRunAction.reset(action); }
  void SetPrimaryGenerator(G4VUserPrimaryGeneratorAction* generator) { fPrimaryGenerator.reset(generator); }
  /// A run-manager reference the module may attach; the manager does not use it.
  void SetRunManager(boost::shared_ptr<G4RunManager> runManager) { fG4RunManager = runManager; }

  /// Plain pointers, null when unset.
  G4VUserDetectorConstruction* GetDetectorConstruction() const { return fDetectorConstruction; }
  G4VUserPhysicsList* GetPhysicsList() const { return fPhysicsList; }
  G4UserStackingAction* GetStackingAction() const { return fStackingAction.get(); }
  G4UserTrackingAction* GetTrackingAction() const { return fTrackingAction.get(); }
  G4UserSteppingAction* GetSteppingAction() const { return fSteppingAction.get(); }
  G4UserEventAction* GetEventAction() const { return fEventAction.get(); }
  G4UserRunAction* GetRunAction() const { return fRunAction.get(); }
  G4VUserPrimaryGeneratorAction* GetPrimaryGenerator() const { return fPrimaryGenerator.get(); }

  /// The physics list seen through the customization interface; null when
  /// there is no physics list or it does not implement the interface.
  G4VPhysicsListCustomization* GetPhysicsListCustomization() const;

 private:
  std::string fName;
  G4VUserDetectorConstruction* fDetectorConstruction;
  G4VUserPhysicsList* fPhysicsList;
  boost::shared_ptr<G4VUserPrimaryGeneratorAction> fPrimaryGenerator;
  boost::shared_ptr<G4UserStackingAction> fStackingAction;
  boost::shared_ptr<G4UserTrackingAction> fTrackingAction;
  boost::shared_ptr<G4UserSteppingAction> fSteppingAction;
  boost::shared_ptr<G4UserEventAction> fEventAction;
  boost::shared_ptr<G4UserRunAction> fRunAction;
  boost::shared_ptr<G4RunManager> fG4RunManager;
};

}  // namespace tls

#endif
