// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_DEFAULTPHYSICSLIST_H
#define TLS_DEFAULTPHYSICSLIST_H

// The physics of the default customization, constructed before any module's:
// photons, optical photons, leptons, mesons and baryons with standard
// electromagnetic processes, Cherenkov light, optical absorption and
// Rayleigh scattering, and muon decay. Its one custom process is
// tls::DummyProcessAtRest on both muons, which it only ever switches off.
// Transportation is added by the global physics list.

#include <tls/G4VPhysicsListCustomization.h>
#include <G4UImanager.hh>
#include <globals.hh>

namespace tls {

class DefaultPhysicsList : public G4VPhysicsListCustomization {
 public:
  /// `verbosity`: the list's Geant4 verbose level.
  explicit DefaultPhysicsList(int verbosity);
  /// Logs "destructing physics list".
  ~DefaultPhysicsList() override;
  DefaultPhysicsList(const DefaultPhysicsList&) = delete;
  DefaultPhysicsList& operator=(const DefaultPhysicsList&) = delete;

  /// Nothing: the global list sets the cuts.
  void SetCuts() override;
  /// Photon, optical photon, all leptons, mesons and baryons.
  void ConstructParticle() override;
  /// Optical, then electromagnetic (with Cherenkov), then decay processes.
  void ConstructProcess() override;
  /// Nothing.
  void SetCustomCuts() override;
  /// Nothing; returns false.
  G4bool ActivateCustomProcesses() override;
  /// Switches "DummyProcessAtRest" off for mu+ and mu- through Geant4's
  /// "/process/inactivate" command; returns true.
  G4bool InactivateCustomProcesses() override;

 private:
  void ConstructOpticalProcesses();
  void ConstructEMProcesses();
  void ConstructDecayProcesses();

  int fVerbosity;
};

}  // namespace tls

#endif
