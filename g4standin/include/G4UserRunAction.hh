// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4USERRUNACTION_HH
#define G4USERRUNACTION_HH

class G4Run;

/// Stand-in for Geant4's run action base.
class G4UserRunAction {
 public:
  G4UserRunAction() = default;
  virtual ~G4UserRunAction() = default;
  virtual G4Run* GenerateRun() { return nullptr; }
  virtual void BeginOfRunAction(const G4Run*) {}
  virtual void EndOfRunAction(const G4Run*) {}
};

#endif
