// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4USERSTACKINGACTION_HH
#define G4USERSTACKINGACTION_HH

// A hook base whose defaults change nothing: every new track is classified as urgent, and the
// new-stage and new-event hooks are empty until a subclass overrides them.
class G4Track;

enum G4ClassificationOfNewTrack { fUrgent, fWaiting, fPostpone, fKill };

/// Stand-in for Geant4's stacking action base.
class G4UserStackingAction {
 public:
  G4UserStackingAction() = default;
  virtual ~G4UserStackingAction() = default;
  virtual G4ClassificationOfNewTrack ClassifyNewTrack(const G4Track*) { return fUrgent; }
  virtual void NewStage() {}
  virtual void PrepareNewEvent() {}
};

#endif
