// SPDX-License-Identifier: BSD-3-Clause
#include <tls/G4OutputHandler.h>

#include <utl/ErrorLogger.h>
#include <G4UImanager.hh>

namespace tls {

// Geant4 deletes its command interpreter with the run manager, and
// GetUIpointer() is null from then on: Geant4's output is the terminal's
// again and there is nothing to register with.
G4OutputHandler::G4OutputHandler()
{
  if (G4UImanager* const ui = G4UImanager::GetUIpointer())
    ui->SetCoutDestination(this);
}

G4OutputHandler::~G4OutputHandler()
{
  if (G4UImanager* const ui = G4UImanager::GetUIpointer())
    ui->SetCoutDestination(nullptr);
}

G4int
G4OutputHandler::ReceiveG4cout(const G4String& coutString)
{
  ORVANE_INFO(coutString);
  return 0;
}

G4int
G4OutputHandler::ReceiveG4cerr(const G4String& cerrString)
{
  ORVANE_ERROR(cerrString);
  return 0;
}

}  // namespace tls
