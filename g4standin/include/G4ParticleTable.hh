// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PARTICLETABLE_HH
#define G4PARTICLETABLE_HH

// Stand-in for Geant4's particle table: every defined particle by name,
// iterated in name order as Geant4 does.

#include "G4ParticleDefinition.hh"
#include "G4ParticleTableIterator.hh"
#include "globals.hh"

class G4ParticleTable {
 public:
  using G4PTblDictionary = G4ParticleTableIterator<G4String, G4ParticleDefinition*>::Map;
  using G4PTblDicIterator = G4ParticleTableIterator<G4String, G4ParticleDefinition*>;

  /// The one table of the process, created on first use, never deleted.
  static G4ParticleTable* GetParticleTable();

  /// The particle of that name, or nullptr.
  G4ParticleDefinition* FindParticle(const G4String& particleName);
  /// The table's one shared iterator.
  G4PTblDicIterator* GetIterator() const { return fIterator; }
  G4int entries() const { return static_cast<G4int>(fDictionary->size()); }
  G4bool contains(const G4ParticleDefinition* particle) const;

  /// Adds `particle` (taking ownership); returns it, or nullptr when a
  /// particle of that name is already defined (the new one is then deleted
  /// by the caller).
  G4ParticleDefinition* Insert(G4ParticleDefinition* particle);

 private:
  G4ParticleTable();

  G4PTblDictionary* fDictionary;
  G4PTblDicIterator* fIterator;
};

#endif
