// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PROCESSMANAGER_HH
#define G4PROCESSMANAGER_HH

// Stand-in for Geant4's process manager of one particle: the processes in
// order of addition, each with its ordering parameter in the three loops
// (at rest, along step, post step; ordInActive when not in a loop) and its
// activation flag. Processes are not owned.

#include "G4ProcessVector.hh"
#include "globals.hh"

#include <array>
#include <vector>

class G4ParticleDefinition;
class G4VProcess;

enum G4ProcessVectorDoItIndex { idxAll = -1, idxAtRest = 0, idxAlongStep, idxPostStep, NDoit };
enum G4ProcessVectorOrdering { ordInActive = -1, ordDefault = 1000, ordLast = 9999 };

class G4ProcessManager {
 public:
  explicit G4ProcessManager(const G4ParticleDefinition* aParticleType);
  virtual ~G4ProcessManager();
  G4ProcessManager(const G4ProcessManager&) = delete;
  G4ProcessManager& operator=(const G4ProcessManager&) = delete;

  /// Adds an active process with these orderings; returns its index, or −1
  /// (with a message on G4cerr) when it is null, already added, or not
  /// applicable to the particle.
  G4int AddProcess(G4VProcess* aProcess, G4int ordAtRestDoIt = ordInActive, G4int ordAlongSteptDoIt = ordInActive,
                   G4int ordPostStepDoIt = ordInActive);
  G4int AddRestProcess(G4VProcess* aProcess, G4int ord = ordDefault);
  G4int AddDiscreteProcess(G4VProcess* aProcess, G4int ord = ordDefault);
  G4int AddContinuousProcess(G4VProcess* aProcess, G4int ord = ordDefault);

  void SetProcessOrdering(G4VProcess* aProcess, G4ProcessVectorDoItIndex idDoIt, G4int ordDoIt = ordDefault);
  void SetProcessOrderingToFirst(G4VProcess* aProcess, G4ProcessVectorDoItIndex idDoIt);
  /// The ordering parameter in that loop; ordInActive when the process is
  /// not in it or not registered.
  G4int GetProcessOrdering(G4VProcess* aProcess, G4ProcessVectorDoItIndex idDoIt);

  G4ProcessVector* GetProcessList() const { return theProcessList; }
  G4int GetProcessListLength() const { return static_cast<G4int>(theProcessList->size()); }
  /// The process of that name, or nullptr.
  G4VProcess* GetProcess(const G4String& processName) const;

  G4bool GetProcessActivation(G4VProcess* aProcess) const;
  /// The flag of the process at `index` in GetProcessList(); false out of range.
  G4bool GetProcessActivation(G4int index) const;
  /// Switches the process on or off; returns it, or nullptr when it is not registered.
  G4VProcess* SetProcessActivation(G4VProcess* aProcess, G4bool fActive);

  G4ParticleDefinition* GetParticleType() const { return const_cast<G4ParticleDefinition*>(theParticleType); }

 private:
  struct Attribute {
    G4VProcess* fProcess;
    std::array<G4int, 3> fOrdering;
    G4bool fActive;
  };
  Attribute* Find(const G4VProcess* aProcess);
  const Attribute* Find(const G4VProcess* aProcess) const;

  const G4ParticleDefinition* theParticleType;
  G4ProcessVector* theProcessList;
  std::vector<Attribute> fAttributes;
};

#endif
