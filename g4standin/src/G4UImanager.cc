// SPDX-License-Identifier: BSD-3-Clause
#include "G4UImanager.hh"

#include "G4ParticleTable.hh"
#include "G4ProcessManager.hh"
#include "G4UIsession.hh"
#include "G4VProcess.hh"
#include "StandInStreams.hh"

#include <sstream>
#include <vector>

namespace {

// "/process/(in)activate NAME [PARTICLE]": sets the flag of process NAME on
// the particle (or, for "all" or no particle, on every particle having it).
G4int
SetActivation(std::istringstream& arguments, const bool active)
{
  G4String processName;
  G4String particleName = "all";
  // The process name is required; without it nothing has been changed yet.
  if (!(arguments >> processName))
    return fParameterUnreadable;
  // When the line has no second word, the extraction fails and leaves "all" in place.
  arguments >> particleName;

  G4ParticleTable* const table = G4ParticleTable::GetParticleTable();
  std::vector<G4ParticleDefinition*> particles;
  if (particleName == "all") {
    G4ParticleTable::G4PTblDicIterator* const it = table->GetIterator();
    it->reset();
    while ((*it)())
      particles.push_back(it->value());
  } else {
    G4ParticleDefinition* const particle = table->FindParticle(particleName);
    if (!particle) {
      G4cerr << " illegal particle name [" << particleName << "]" << G4endl;
      return fParameterOutOfCandidates;
    }
    particles.push_back(particle);
  }

  bool found = false;
  // A particle lacking a manager or the process is passed over, and one match is enough for
  // success: if one of three particles has the process, the command succeeds.
  for (G4ParticleDefinition* const particle : particles) {
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (!manager)
      continue;
    if (G4VProcess* const process = manager->GetProcess(processName)) {
      manager->SetProcessActivation(process, active);
      found = true;
    }
  }
  if (!found) {
    G4cerr << " illegal process (or type) name [" << processName << "]" << G4endl;
    return fParameterOutOfCandidates;
  }
  return fCommandSucceeded;
}

}  // namespace

G4UImanager* G4UImanager::fUImanager = nullptr;
G4bool G4UImanager::fUImanagerHasBeenKilled = false;

// Creates the manager on first use. Once it has been destroyed the result is nullptr for the rest
// of the program, so late callers must be ready for that.
G4UImanager*
G4UImanager::GetUIpointer()
{
  if (!fUImanager && !fUImanagerHasBeenKilled)
    fUImanager = new G4UImanager;
  return fUImanager;
}

// Detaching comes first: it flushes text still buffered to the current session and sends later
// output to the terminal.
G4UImanager::~G4UImanager()
{
  SetCoutDestination(nullptr);
  fUImanagerHasBeenKilled = true;
  fUImanager = nullptr;
}

// A null pointer becomes an empty command, as a string cannot be built from null; it ends as
// fCommandNotFound.
G4int
G4UImanager::ApplyCommand(const char* const aCmd)
{
  return ApplyCommand(G4String(aCmd ? aCmd : ""));
}

// Takes the first word as the command and passes the stream on, positioned behind it:
// "/process/inactivate Decay mu+" leaves "Decay mu+" for SetActivation.
G4int
G4UImanager::ApplyCommand(const G4String& aCmd)
{
  std::istringstream line(aCmd);
  G4String command;
  line >> command;
  if (command == "/process/inactivate")
    return SetActivation(line, false);
  if (command == "/process/activate")
    return SetActivation(line, true);
  G4cerr << "command <" << aCmd << "> not found" << G4endl;
  return fCommandNotFound;
}

void
G4UImanager::SetCoutDestination(G4UIsession* const value)
{
  g4standin::SetStreamDestination(value);
}
