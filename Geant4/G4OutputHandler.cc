#include <tls/G4OutputHandler.h>

#include <utl/ErrorLogger.h>
#include <G4UImanager.hh>

namespace tls {

G4OutputHandler::G4OutputHandler()
{
  G4UImanager::GetUIpointer()->SetCoutDestination(this);
}

G4OutputHandler::~G4OutputHandler()
{
  G4UImanager::GetUIpointer()->SetCoutDestination(nullptr);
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
