// SPDX-License-Identifier: BSD-3-Clause
#include <tls/DummyProcessAtRest.h>

#include <utl/OrvaneException.h>
#include <G4ios.hh>

#include <limits>

namespace tls {

DummyProcessAtRest::DummyProcessAtRest(const G4String& processName, const G4ProcessType aType) :
  G4VRestProcess(processName, aType)
{
  SetProcessSubType(0);
  if (verboseLevel > 0)
    G4cout << GetProcessName() << " is created " << G4endl;
}

// Geant4 carries out the at-rest process that proposes the shortest time, so the maximal time
// returned below keeps this from being reached.
G4VParticleChange*
DummyProcessAtRest::AtRestDoIt(const G4Track&, const G4Step&)
{
  throw utl::OrvaneException("DummyProcessAtRest::AtRestDoIt should never be called!");
}

// NotForced matters as much as the length: a forced process would have its AtRestDoIt called
// whatever time it proposes.
G4double
DummyProcessAtRest::AtRestGetPhysicalInteractionLength(const G4Track&, G4ForceCondition* const condition)
{
  ResetNumberOfInteractionLengthLeft();
  *condition = NotForced;
  if (verboseLevel > 2)
    G4cout << "DummyProcessAtRestProcess::AtRestGetPhysicalInteractionLength " << G4endl;
  // Longer than any other at-rest process can propose: never selected.
  return std::numeric_limits<G4double>::max();
}

// Accepts any particle; ConstructDecayProcesses is what limits the process to muons.
G4bool
DummyProcessAtRest::IsApplicable(const G4ParticleDefinition&)
{
  return true;
}

void
DummyProcessAtRest::BuildPhysicsTable(const G4ParticleDefinition&)
{}

// G4VRestProcess asks for the mean life in its own AtRestGetPhysicalInteractionLength, which is
// overridden above.
G4double
DummyProcessAtRest::GetMeanLifeTime(const G4Track&, G4ForceCondition*)
{
  throw utl::OrvaneException("DummyProcessAtRest::GetMeanLifeTime should never be called!");
}

}  // namespace tls
