// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4UICOMMANDSTATUS_HH
#define G4UICOMMANDSTATUS_HH

// Return codes of G4UImanager::ApplyCommand, as Geant4 numbers them.
enum G4UIcommandStatus {
  fCommandSucceeded = 0,
  fCommandNotFound = 100,
  fIllegalApplicationState = 200,
  fParameterOutOfRange = 300,
  fParameterUnreadable = 400,
  fParameterOutOfCandidates = 500,
  fAliasNotFound = 600
};

#endif
