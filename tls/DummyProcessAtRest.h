// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_DUMMYPROCESSATREST_H
#define TLS_DUMMYPROCESSATREST_H

// A placeholder at-rest process that never acts: it proposes the largest
// double as its interaction length, so Geant4 never selects it while any
// other at-rest process of the particle is active. The default physics list
// gives it to both muons and switches it off once physics is initialised.

#include <G4ForceCondition.hh>
#include <G4ParticleDefinition.hh>
#include <G4ProcessType.hh>
#include <G4Step.hh>
#include <G4String.hh>
#include <G4Track.hh>
#include <G4VParticleChange.hh>
#include <G4VRestProcess.hh>
#include <globals.hh>

namespace tls {

class DummyProcessAtRest : public G4VRestProcess {
 public:
  /// Process sub-type 0; announces itself on G4cout when its verbose level
  /// is above 0.
  DummyProcessAtRest(const G4String& processName, G4ProcessType aType);
  ~DummyProcessAtRest() override = default;
  DummyProcessAtRest(const DummyProcessAtRest&) = delete;
  DummyProcessAtRest& operator=(const DummyProcessAtRest&) = delete;

  /// Never to be called: throws utl::OrvaneException.
  G4VParticleChange* AtRestDoIt(const G4Track& track, const G4Step& step) override;
  /// Draws new interaction lengths, sets `*condition` to NotForced and
  /// returns DBL_MAX.
  G4double AtRestGetPhysicalInteractionLength(const G4Track& track, G4ForceCondition* condition) override;
  /// True for every particle.
  G4bool IsApplicable(const G4ParticleDefinition& particle) override;
  /// Nothing to build.
  void BuildPhysicsTable(const G4ParticleDefinition& particle) override;

 protected:
  /// Never to be called: throws utl::OrvaneException.
  G4double GetMeanLifeTime(const G4Track& track, G4ForceCondition* condition) override;
};

}  // namespace tls

#endif
