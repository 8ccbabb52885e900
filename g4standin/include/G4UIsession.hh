// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4UISESSION_HH
#define G4UISESSION_HH

// Stand-in for Geant4's user-interface session, which receives what Geant4
// prints once it is set as the output destination.

#include "G4coutDestination.hh"
#include "globals.hh"

class G4UIsession : public G4coutDestination {
 public:
  G4UIsession() = default;
  explicit G4UIsession(G4int iBatch) : ifBatch(iBatch) {}
  ~G4UIsession() override = default;

  virtual G4UIsession* SessionStart() { return nullptr; }
  virtual void PauseSessionStart(const G4String&) {}

  G4int ReceiveG4cout(const G4String& coutString) override;
  G4int ReceiveG4cerr(const G4String& cerrString) override;

 protected:
  G4int ifBatch = 0;
};

#endif
