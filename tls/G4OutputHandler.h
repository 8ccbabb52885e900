// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_G4OUTPUTHANDLER_H
#define TLS_G4OUTPUTHANDLER_H

// The Geant4 output session that sends everything Geant4 prints to the
// framework logger: its standard output at info level, its error output at
// error level. The Geant4 manager creates one at start-up; it lives until
// the process ends.

#include <G4String.hh>
#include <G4UIsession.hh>
#include <globals.hh>

namespace tls {

class G4OutputHandler : public G4UIsession {
 public:
  /// Becomes Geant4's output destination (nothing once Geant4's run manager,
  /// and with it its command interpreter, has been deleted).
  G4OutputHandler();
  /// Gives the terminal back to Geant4 (if Geant4 has not done so already).
  ~G4OutputHandler() override;
  G4OutputHandler(const G4OutputHandler&) = delete;
  G4OutputHandler& operator=(const G4OutputHandler&) = delete;

  /// Logs `coutString` unchanged (line end included) at info level; returns 0.
  G4int ReceiveG4cout(const G4String& coutString) override;
  /// Logs `cerrString` unchanged at error level; returns 0.
  G4int ReceiveG4cerr(const G4String& cerrString) override;
};

}  // namespace tls

#endif
