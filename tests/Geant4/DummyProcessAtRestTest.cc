// SPDX-License-Identifier: BSD-3-Clause
#include "Geant4TestSupport.h"

#include <CLHEP/Random/Random.h>
#include <tls/DummyProcessAtRest.h>
#include <utl/OrvaneException.h>
#include <G4Gamma.hh>
#include <G4LeptonConstructor.hh>
#include <G4ParticleTable.hh>

#include <gtest/gtest.h>

#include <limits>

namespace {

using g4test::InFreshProcess;
using g4test::LogCapture;

// Reaches the protected operation.
struct ExposedDummy : tls::DummyProcessAtRest {
  using tls::DummyProcessAtRest::DummyProcessAtRest;
  using tls::DummyProcessAtRest::GetMeanLifeTime;
};

// The gamma and the lepton constructor fill the table with 13 particles: one photon, six charged
// leptons and six neutrinos. The count guards against a loop that passes because it visited
// nothing.
TEST(DummyProcessAtRest, IsApplicableToEveryParticle)
{
  InFreshProcess([] {
    G4Gamma::Definition();
    G4LeptonConstructor::ConstructParticle();
    tls::DummyProcessAtRest dummy("DummyProcessAtRest", fElectromagnetic);
    G4ParticleTable::G4PTblDicIterator* const it = G4ParticleTable::GetParticleTable()->GetIterator();
    it->reset();
    int particles = 0;
    while ((*it)()) {
      EXPECT_TRUE(dummy.IsApplicable(*it->value())) << it->value()->GetParticleName();
      ++particles;
    }
    EXPECT_EQ(particles, 13);
  });
}

// With the largest double as its proposal, the dummy loses to any process at rest that offers a
// shorter time.
TEST(DummyProcessAtRest, ProposesTheLargestDoubleNotForcedAndDrawsNewLengths)
{
  tls::DummyProcessAtRest dummy("DummyProcessAtRest", fElectromagnetic);
  const G4Track track;
  // Starts as Forced so that the later check for NotForced proves that the call wrote the
  // condition.
  G4ForceCondition condition = Forced;
  // Before the first call no interaction length has been drawn, which the value -1 shows.
  EXPECT_EQ(dummy.GetNumberOfInteractionLengthLeft(), -1.0);
  EXPECT_EQ(dummy.AtRestGetPhysicalInteractionLength(track, &condition), std::numeric_limits<double>::max());
  EXPECT_EQ(condition, NotForced);
  const double first = dummy.GetNumberOfInteractionLengthLeft();
  EXPECT_GT(first, 0.0);
  // Each call draws a new random number of lengths, so the second result must differ from the
  // first.
  dummy.AtRestGetPhysicalInteractionLength(track, &condition);
  EXPECT_NE(dummy.GetNumberOfInteractionLengthLeft(), first);
}

// Uses a name and type unlike those in the other tests, so fixed values inside the class would
// show. The subtype is not given and stays 0.
TEST(DummyProcessAtRest, NameTypeAndSubTypeAsGiven)
{
  const tls::DummyProcessAtRest dummy("Placeholder", fDecay);
  EXPECT_EQ(dummy.GetProcessName(), "Placeholder");
  EXPECT_EQ(dummy.GetProcessType(), fDecay);
  EXPECT_EQ(dummy.GetProcessSubType(), 0);
}

// A normal return reaches ADD_FAILURE, and an exception of another type leaves the test, so only
// the expected exception with its exact text passes.
TEST(DummyProcessAtRest, ThrowsWhenGeant4WouldMakeItAct)
{
  ExposedDummy dummy("DummyProcessAtRest", fElectromagnetic);
  const G4Track track;
  const G4Step step;
  G4ForceCondition condition = NotForced;
  try {
    dummy.AtRestDoIt(track, step);
    ADD_FAILURE() << "AtRestDoIt returned";
  } catch (const utl::OrvaneException& e) {
    EXPECT_STREQ(e.what(), "DummyProcessAtRest::AtRestDoIt should never be called!");
  }
  try {
    dummy.GetMeanLifeTime(track, &condition);
    ADD_FAILURE() << "GetMeanLifeTime returned";
  } catch (const utl::OrvaneException& e) {
    EXPECT_STREQ(e.what(), "DummyProcessAtRest::GetMeanLifeTime should never be called!");
  }
}

// The capture must exist before the dummy, because the constructor does the printing. The blank
// before the newline is part of the expected text.
TEST(DummyProcessAtRest, AnnouncesItselfOnGeant4OutputAtDefaultVerbosity)
{
  InFreshProcess([] {
    g4test::StdoutCapture out;
    tls::DummyProcessAtRest dummy("DummyProcessAtRest", fElectromagnetic);
    EXPECT_EQ(out.Text(), "DummyProcessAtRest is created \n");
  });
}

}  // namespace
