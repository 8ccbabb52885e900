// SPDX-License-Identifier: BSD-3-Clause
#include <tls/GlobalPhysicsList.h>

#include <utl/ErrorLogger.h>

#include <algorithm>
#include <cstddef>

namespace tls {

// Owns the registered lists. The search looks only at slots before i: with A, B, A the third slot
// finds A in the first and is skipped. Deleting a null entry does nothing.
GlobalPhysicsList::~GlobalPhysicsList()
{
  ORVANE_INFO("destructing global physics list");
  // A list registered under two names is still deleted once.
  for (std::size_t i = 0; i < fPhysicsVector.size(); ++i)
    if (std::find(fPhysicsVector.begin(), fPhysicsVector.begin() + i, fPhysicsVector[i]) == fPhysicsVector.begin() + i)
      delete fPhysicsVector[i];
  fPhysicsVector.clear();
  fPhysicsVectorNames.clear();
}

// A customization without a physics list is registered as null, hence the test.
void
GlobalPhysicsList::ConstructParticle()
{
  for (G4VUserPhysicsList* const physicsList : fPhysicsVector)
    if (physicsList)
      physicsList->ConstructParticle();
}

void
GlobalPhysicsList::ConstructProcess()
{
  // Once for all particles, before any member list adds its own processes.
  AddTransportation();
  for (G4VUserPhysicsList* const physicsList : fPhysicsVector)
    if (physicsList)
      physicsList->ConstructProcess();
}

void
GlobalPhysicsList::SetCuts()
{
  SetCutsWithDefault();
}

// The two vectors run in parallel: the index of a name is the index of its list. A known name has
// its list replaced in the same slot, so the construction order stays.
void
GlobalPhysicsList::RegisterPhysics(const G4String& name, G4VUserPhysicsList* const physicsList)
{
  for (std::size_t i = 0; i < fPhysicsVectorNames.size(); ++i)
    if (fPhysicsVectorNames[i] == name) {
      fPhysicsVector[i] = physicsList;
      return;
    }
  fPhysicsVectorNames.push_back(name);
  fPhysicsVector.push_back(physicsList);
}

const G4VUserPhysicsList*
GlobalPhysicsList::GetPhysics(const G4String& name) const
{
  for (std::size_t i = 0; i < fPhysicsVectorNames.size(); ++i)
    if (fPhysicsVectorNames[i] == name)
      return fPhysicsVector[i];
  // An unknown name thus gives the same null as one registered without a list.
  return nullptr;
}

void
GlobalPhysicsList::SetVerboseLevel(const bool verbosity)
{
  for (G4VUserPhysicsList* const physicsList : fPhysicsVector)
    if (physicsList)
      physicsList->SetVerboseLevel(verbosity ? 1 : 0);
}

}  // namespace tls
