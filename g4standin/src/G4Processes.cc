// SPDX-License-Identifier: BSD-3-Clause
#include "G4ParticleDefinition.hh"
#include "G4ProcessManager.hh"
#include "G4VProcess.hh"
#include "G4VRestProcess.hh"

#include <CLHEP/Random/Random.h>

#include <cmath>
#include <set>

namespace {

// Every live process; processes handed to Geant4 are never deleted by their
// users, and Geant4's process table keeps them until the program ends.
std::set<G4VProcess*>&
ProcessRegistry()
{
  // The set is allocated once and never freed, so a process destroyed while the program shuts down
  // can still erase itself from it. Being local to the function, it is built on first use, which
  // makes it ready for processes constructed before main().
  static std::set<G4VProcess*>* const registry = new std::set<G4VProcess*>;
  return *registry;
}

}  // namespace

G4VProcess::G4VProcess(const G4String& aName, const G4ProcessType aType) : theProcessName(aName), theProcessType(aType)
{
  ProcessRegistry().insert(this);
}

// A copy is a live process of its own and registers itself too. It takes over the name, the types
// and the verbosity; the number of interaction lengths left is not carried over from `right`.
G4VProcess::G4VProcess(const G4VProcess& right) :
  theProcessName(right.theProcessName),
  theProcessType(right.theProcessType),
  theProcessSubType(right.theProcessSubType),
  verboseLevel(right.verboseLevel)
{
  ProcessRegistry().insert(this);
}

G4VProcess::~G4VProcess()
{
  ProcessRegistry().erase(this);
}

// Draws from an exponential distribution of mean 1 by inverting its cumulative function: flat() =
// 0 gives 0, flat() = 0.5 gives -ln 0.5 = 0.693.
void
G4VProcess::ResetNumberOfInteractionLengthLeft()
{
  // 1 − flat() lies in (0, 1], so the logarithm stays finite.
  theNumberOfInteractionLengthLeft = -std::log(1.0 - CLHEP::HepRandom::getTheEngine()->flat());
}

G4VRestProcess::G4VRestProcess(const G4String& aName, const G4ProcessType aType) : G4VProcess(aName, aType) {}

G4VRestProcess::G4VRestProcess(G4VRestProcess& right) : G4VProcess(right) {}

// Samples anew on each call, so nothing is carried over from an earlier stop. The result is the
// sampled number times the mean life: 0.693 drawn with a mean life of 2 gives 1.386.
G4double
G4VRestProcess::AtRestGetPhysicalInteractionLength(const G4Track& track, G4ForceCondition* const condition)
{
  ResetNumberOfInteractionLengthLeft();
  *condition = NotForced;
  // `*condition` is already NotForced here, so GetMeanLifeTime, which gets the same pointer, has
  // the last word on it.
  currentInteractionLength = GetMeanLifeTime(track, condition);
  return theNumberOfInteractionLengthLeft * currentInteractionLength;
}

G4VParticleChange*
G4VRestProcess::AtRestDoIt(const G4Track&, const G4Step&)
{
  ClearNumberOfInteractionLengthLeft();
  return pParticleChange;
}

// The manager keeps two lists in step: fAttributes holds each process with its orderings and
// activation flag, theProcessList holds the bare pointers. AddProcess is the one place here that
// extends them, and it extends both.
G4ProcessManager::G4ProcessManager(const G4ParticleDefinition* const aParticleType) :
  theParticleType(aParticleType), theProcessList(new G4ProcessVector)
{}

// Compares addresses, not names. The result points at the stored record itself, so writes through
// it change the manager; the callers use it at once and do not keep it across an AddProcess.
G4ProcessManager::Attribute*
G4ProcessManager::Find(const G4VProcess* const aProcess)
{
  for (Attribute& attribute : fAttributes)
    if (attribute.fProcess == aProcess)
      return &attribute;
  return nullptr;
}

const G4ProcessManager::Attribute*
G4ProcessManager::Find(const G4VProcess* const aProcess) const
{
  for (const Attribute& attribute : fAttributes)
    if (attribute.fProcess == aProcess)
      return &attribute;
  return nullptr;
}

// Returns the index of the new process, or -1 when it is refused. The three refusals come before
// the first change, so a refused process leaves both lists as they were.
G4int
G4ProcessManager::AddProcess(G4VProcess* const aProcess, const G4int ordAtRestDoIt, const G4int ordAlongSteptDoIt,
                             const G4int ordPostStepDoIt)
{
  // A manager may have no particle type; the messages then show "?" and the applicability test
  // below is skipped.
  const G4String particle = theParticleType ? theParticleType->GetParticleName() : G4String("?");
  if (!aProcess) {
    G4cerr << "G4ProcessManager::AddProcess(): null process for " << particle << G4endl;
    return -1;
  }
  if (Find(aProcess)) {
    G4cerr << "G4ProcessManager::AddProcess(): the process [" << aProcess->GetProcessName()
           << "] is already registered for " << particle << G4endl;
    return -1;
  }
  if (theParticleType && !aProcess->IsApplicable(*theParticleType)) {
    G4cerr << "G4ProcessManager::AddProcess(): the process [" << aProcess->GetProcessName() << "] is not applicable to "
           << particle << G4endl;
    return -1;
  }
  // The braces follow the order of the loop indices, at rest, along step, post step, because
  // SetProcessOrdering and GetProcessOrdering index this array with idDoIt. AddDiscreteProcess(p,
  // 5) thus stores {ordInActive, ordInActive, 5}.
  fAttributes.push_back({aProcess, {ordAtRestDoIt, ordAlongSteptDoIt, ordPostStepDoIt}, true});
  theProcessList->insert(aProcess);
  return static_cast<G4int>(theProcessList->size()) - 1;
}

G4int
G4ProcessManager::AddRestProcess(G4VProcess* const aProcess, const G4int ord)
{
  return AddProcess(aProcess, ord, ordInActive, ordInActive);
}

G4int
G4ProcessManager::AddDiscreteProcess(G4VProcess* const aProcess, const G4int ord)
{
  return AddProcess(aProcess, ordInActive, ordInActive, ord);
}

G4int
G4ProcessManager::AddContinuousProcess(G4VProcess* const aProcess, const G4int ord)
{
  return AddProcess(aProcess, ordInActive, ord, ordInActive);
}

// Stores the number and nothing more: theProcessList is not sorted again. The index is checked
// before the cast, since a negative one would turn into a huge unsigned value.
void
G4ProcessManager::SetProcessOrdering(G4VProcess* const aProcess, const G4ProcessVectorDoItIndex idDoIt,
                                     const G4int ordDoIt)
{
  Attribute* const attribute = Find(aProcess);
  if (!attribute || idDoIt < idxAtRest || idDoIt > idxPostStep) {
    G4cerr << "G4ProcessManager::SetProcessOrdering(): process not registered or loop index out of range" << G4endl;
    return;
  }
  attribute->fOrdering[static_cast<std::size_t>(idDoIt)] = ordDoIt;
}

// First means ordering 0. Other processes holding 0 are not moved, so several can share it.
void
G4ProcessManager::SetProcessOrderingToFirst(G4VProcess* const aProcess, const G4ProcessVectorDoItIndex idDoIt)
{
  SetProcessOrdering(aProcess, idDoIt, 0);
}

// An unregistered process and a bad index also give ordInActive, so the caller cannot tell them
// from a process that is inactive in this loop.
G4int
G4ProcessManager::GetProcessOrdering(G4VProcess* const aProcess, const G4ProcessVectorDoItIndex idDoIt)
{
  const Attribute* const attribute = Find(aProcess);
  if (!attribute || idDoIt < idxAtRest || idDoIt > idxPostStep)
    return ordInActive;
  return attribute->fOrdering[static_cast<std::size_t>(idDoIt)];
}

// Names need not be unique, as AddProcess refuses only the same pointer twice; among equal names
// the one registered first is returned.
G4VProcess*
G4ProcessManager::GetProcess(const G4String& processName) const
{
  for (const Attribute& attribute : fAttributes)
    if (attribute.fProcess->GetProcessName() == processName)
      return attribute.fProcess;
  return nullptr;
}

G4bool
G4ProcessManager::GetProcessActivation(G4VProcess* const aProcess) const
{
  const Attribute* const attribute = Find(aProcess);
  return attribute && attribute->fActive;
}

// With three processes, indices 0 to 2 reach the lookup; anything else, negative values included,
// counts as inactive.
G4bool
G4ProcessManager::GetProcessActivation(const G4int index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= theProcessList->size())
    return false;
  return GetProcessActivation((*theProcessList)[index]);
}

// Returns nullptr for a process that is not registered. The orderings are left alone, so switching
// a process off and on again restores it as it was.
G4VProcess*
G4ProcessManager::SetProcessActivation(G4VProcess* const aProcess, const G4bool fActive)
{
  Attribute* const attribute = Find(aProcess);
  if (!attribute)
    return nullptr;
  attribute->fActive = fActive;
  return aProcess;
}

// Only the list goes. The processes are not deleted here, since one process can sit in several
// managers, as the one from G4VUserPhysicsList::AddTransportation does.
G4ProcessManager::~G4ProcessManager()
{
  delete theProcessList;
}
