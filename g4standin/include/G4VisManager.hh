// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VISMANAGER_HH
#define G4VISMANAGER_HH

// Stand-in for Geant4's visualisation manager base; owned and deleted by
// whoever registers it.

#include "globals.hh"

class G4VisManager {
 public:
  explicit G4VisManager(const G4String& verbosityString = "warnings") : fVerbosityString(verbosityString) {}
  virtual ~G4VisManager() = default;
  G4VisManager(const G4VisManager&) = delete;
  G4VisManager& operator=(const G4VisManager&) = delete;

  void Initialise() { RegisterGraphicsSystems(); }
  void Initialize() { Initialise(); }

 protected:
  virtual void RegisterGraphicsSystems() = 0;

 private:
  G4String fVerbosityString;
};

#endif
