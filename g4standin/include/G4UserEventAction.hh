// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4USEREVENTACTION_HH
#define G4USEREVENTACTION_HH

class G4Event;

/// Stand-in for Geant4's event action base.
class G4UserEventAction {
 public:
  G4UserEventAction() = default;
  virtual ~G4UserEventAction() = default;
  virtual void BeginOfEventAction(const G4Event*) {}
  virtual void EndOfEventAction(const G4Event*) {}
};

#endif
