// SPDX-License-Identifier: BSD-3-Clause
#include "G4VUserPhysicsList.hh"

#include "G4ProcessManager.hh"
#include "G4SystemOfUnits.hh"
#include "G4Transportation.hh"

G4VUserPhysicsList::G4VUserPhysicsList() :
  theParticleTable(G4ParticleTable::GetParticleTable()), defaultCutValue(0.7 * mm)
{}

void
G4VUserPhysicsList::SetCuts()
{
  SetCutsWithDefault();
}

// The order matters: processes are registered with the particles' managers, and AddTransportation
// silently skips a particle that has none.
void
G4VUserPhysicsList::Construct()
{
  InitializeProcessManager();
  ConstructProcess();
}

void
G4VUserPhysicsList::InitializeProcessManager()
{
  G4ParticleTable::G4PTblDicIterator* const it = GetParticleIterator();
  it->reset();
  while ((*it)()) {
    G4ParticleDefinition* const particle = it->value();
    // An existing manager is kept, together with the processes already registered in it, so this
    // can run again after more particles have been defined.
    if (!particle->GetProcessManager())
      particle->SetProcessManager(new G4ProcessManager(particle));
  }
}

void
G4VUserPhysicsList::AddTransportation()
{
  // One transportation object serves all the particles, each manager holding the same pointer.
  G4Transportation* const transportation = new G4Transportation(verboseLevel);
  G4ParticleTable::G4PTblDicIterator* const it = GetParticleIterator();
  it->reset();
  while ((*it)()) {
    G4ParticleDefinition* const particle = it->value();
    G4ProcessManager* const manager = particle->GetProcessManager();
    if (!manager || particle->IsShortLived())
      continue;
    // Registration must come before the two ordering calls, which refuse a process the manager
    // does not know. They put transportation at 0 along the step and after it; the at-rest
    // ordering stays as AddProcess set it.
    manager->AddProcess(transportation);
    manager->SetProcessOrderingToFirst(transportation, idxAlongStep);
    manager->SetProcessOrderingToFirst(transportation, idxPostStep);
  }
}

void
G4VUserPhysicsList::SetCutsWithDefault()
{
  // The stand-in has no production-cuts table; the default value is all it keeps.
  SetDefaultCutValue(defaultCutValue);
}

G4ParticleTable::G4PTblDicIterator*
G4VUserPhysicsList::GetParticleIterator() const
{
  return theParticleTable->GetIterator();
}
