// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4UIMANAGER_HH
#define G4UIMANAGER_HH

// Stand-in for Geant4's command interpreter. It knows the two process
// commands "/process/activate NAME [PARTICLE]" and "/process/inactivate
// NAME [PARTICLE]" (PARTICLE "all" or omitted: every particle that has the
// process), and it selects where G4cout/G4cerr text goes.

#include "G4UIcommandStatus.hh"
#include "globals.hh"

class G4UIsession;

class G4UImanager {
 public:
  /// The one interpreter of the process, created on first use. As in
  /// Geant4, the run manager deletes it when it is itself deleted; from then
  /// on this returns nullptr.
  static G4UImanager* GetUIpointer();
  /// Gives G4cout and G4cerr back to the terminal.
  ~G4UImanager();
  G4UImanager(const G4UImanager&) = delete;
  G4UImanager& operator=(const G4UImanager&) = delete;

  /// Runs one command; returns a G4UIcommandStatus code (0 on success,
  /// fCommandNotFound for an unknown command, fParameterOutOfCandidates for
  /// an unknown process or particle name).
  G4int ApplyCommand(const char* aCmd);
  G4int ApplyCommand(const G4String& aCmd);

  /// Sends G4cout and G4cerr text to `value`; nullptr restores the terminal.
  void SetCoutDestination(G4UIsession* const value);

 private:
  G4UImanager() = default;

  static G4UImanager* fUImanager;
  static G4bool fUImanagerHasBeenKilled;
};

#endif
