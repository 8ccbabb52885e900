#ifndef G4STANDIN_G4UIMANAGER_HH
#define G4STANDIN_G4UIMANAGER_HH

// Stand-in for Geant4's command interpreter. It knows the two process
// commands "/process/activate NAME [PARTICLE]" and "/process/inactivate
// NAME [PARTICLE]" (PARTICLE "all" or omitted: every particle that has the
// process), and it selects where G4cout/G4cerr text goes.

#include "G4UIcommandStatus.hh"
#include "globals.hh"

class G4UIsession;

class G4UImanager {
 public:
  /// The one interpreter of the process, created on first use, never deleted.
  static G4UImanager* GetUIpointer();

  /// Runs one command; returns a G4UIcommandStatus code (0 on success,
  /// fCommandNotFound for an unknown command, fParameterOutOfCandidates for
  /// an unknown process or particle name).
  G4int ApplyCommand(const char* aCmd);
  G4int ApplyCommand(const G4String& aCmd);

  /// Sends G4cout and G4cerr text to `value`; nullptr restores the terminal.
  void SetCoutDestination(G4UIsession* const value);

 private:
  G4UImanager() = default;
};

#endif
