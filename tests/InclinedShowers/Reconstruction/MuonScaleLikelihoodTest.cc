// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>

#include "ReconstructionTestSupport.h"

#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using recotest::ExampleBranch;

// Two triggered stations and a silent one, off the core in three directions.
tls::InclinedEvent
ThreeStationEvent()
{
  tls::InclinedEvent event;
  event.fTheta = 68 * utl::degree;
  event.fPhi = 25 * utl::degree;
  // The core is off the origin and the azimuth is not 0, so a station position used without
  // subtracting the core, or a dropped angle, changes ln L.
  event.fCoreX = 120;
  event.fCoreY = -340;
  // Both triggered signals lie above this threshold and the silent one below it. For the silent
  // station the formula uses the threshold, not its signal.
  event.fThreshold = 3;
  event.fStations = {
      {1500, 0, 14.2, true}, {-750, 1299.0381056766579, 6.3, true}, {750, -2598.076211353316, 1.1, false}};
  return event;
}

// ln L as the formula reads, every model asked at every station.
double
FormulaLogLikelihood(const tls::InclinedEvent& event, const double n19, const tls::VTankResponse& tank,
                     tls::VMuonProfile& profile, tls::VEMComponent& em)
{
  // Two sums, joined only at the end: the tests compare with EXPECT_EQ, and floating-point
  // addition in another order may differ in the last bits.
  double triggered = 0;
  double silent = 0;
  for (const tls::InclinedStation& s : event.fStations) {
    const double dx = s.fX - event.fCoreX;
    const double dy = s.fY - event.fCoreY;
    // The tank model takes the distance perpendicular to the shower axis, whereas the EM and muon
    // models take the offset on the ground.
    const double r = tls::rPerpendicular(dx, dy, event.fTheta, event.fPhi);
    const double ratio = em.SignalRatio(dx, dy, 0, event.fTheta, event.fPhi);
    // The profile is asked at the fixed energy 1e19, and N19 scales its answer linearly.
    const double mu = n19 * profile.NMuon(dx, dy, event.fTheta, event.fPhi, 1e19);
    // The tank describes the muon signal alone, so the total is divided by 1 + ratio: with a ratio
    // of 0.25 a signal of 10 holds 8 from muons. The density is divided by 1.25 once more, to be a
    // density in the total signal. A silent station gives a probability instead, so only its
    // threshold is scaled, 3 to 2.4.
    if (s.fTriggered)
      triggered += std::log(tank.PoissonConvolvedPDF(s.fSignal / (1 + ratio), event.fTheta, r, mu) / (1 + ratio));
    else
      silent += std::log(tank.PoissonConvolvedCDF(event.fThreshold / (1 + ratio), event.fTheta, r, mu, false));
  }
  return triggered + silent;
}

TEST(MuonScaleLikelihood, ThreeStationsFollowTheStationFormula)
{
  const tls::VTankResponse& tank = recotest::SimpleTank();
  ParametricMuonProfileNS::ParametricMuonProfile profile(ExampleBranch("ParametricMuonProfile.xml"));
  tls::EMComponentZor em(ExampleBranch("EMComponent/EMComponentZor.xml"));
  const tls::InclinedEvent event = ThreeStationEvent();
  const tls::MuonScaleLikelihood likelihood(event, tank, profile, &em);

  // One object serves all three scales, so an evaluation must not leave anything behind that
  // alters the next.
  for (const double n19 : {0.3, 1.0, 2.7}) {
    EXPECT_EQ(likelihood.LogLikelihood(n19), FormulaLogLikelihood(event, n19, tank, profile, em)) << "N19 = " << n19;
  }
}

TEST(MuonScaleLikelihood, SumsTheTriggeredTermsFirstThenTheOthersEachInStationOrder)
{
  // Triggered and silent stations alternate; at these N19 one running sum
  // over all stations rounds differently from the two sums added at the end.
  const tls::VTankResponse& tank = recotest::SimpleTank();
  ParametricMuonProfileNS::ParametricMuonProfile profile(ExampleBranch("ParametricMuonProfile.xml"));
  tls::EMComponentZor em(ExampleBranch("EMComponent/EMComponentZor.xml"));
  tls::InclinedEvent event = ThreeStationEvent();
  const double rowStep = 1299.0381056766579;
  // Only the stations are replaced; the angles, the core and the threshold stay those of the
  // three-station event.
  event.fStations = {{1500, 0, 14.2, true}, {750, -2 * rowStep, 1.1, false}, {-750, rowStep, 6.3, true},
                     {0, 0, 2.4, false},    {2250, rowStep, 5.1, true},      {-1500, 0, 0, false}};
  const tls::MuonScaleLikelihood likelihood(event, tank, profile, &em);
  for (const double n19 : {0.5, 1.12, 1.68}) {
    const double formula = FormulaLogLikelihood(event, n19, tank, profile, em);
    EXPECT_EQ(likelihood.LogLikelihood(n19), formula) << "N19 = " << n19;
    // For a finite ln L both functions have to agree to the last bit, hence the same order of
    // summation in both.
    EXPECT_EQ(likelihood.LogLikelihoodOrExcluded(n19), formula) << "N19 = " << n19;
  }
}

TEST(MuonScaleLikelihood, WithoutEMModelTheRatioIsZero)
{
  recotest::FunctionMuonProfile profile([](double, double) { return 4.0; });
  const tls::MuonScaleLikelihood likelihood(ThreeStationEvent(), recotest::SimpleTank(), profile, nullptr);
  // A ratio of 0 makes 1 + ratio equal to 1, so signals and threshold enter the tank model
  // unscaled.
  for (const auto& term : likelihood.GetStationTerms())
    EXPECT_EQ(term.fEMRatio, 0);
}

TEST(MuonScaleLikelihood, AsksTheProfileOncePerStationInOrderAtTheReferenceEnergy)
{
  recotest::FunctionMuonProfile profile([](double, double) { return 2.0; });
  const tls::InclinedEvent event = ThreeStationEvent();
  const tls::MuonScaleLikelihood likelihood(event, recotest::SimpleTank(), profile, nullptr);
  // Evaluating at two scales must not query the profile again: the expected muon numbers are taken
  // once, at construction, and three stations leave three queries.
  likelihood.LogLikelihood(1);
  likelihood.LogLikelihood(2);
  // Fatal on a mismatch, because the loop below indexes the queries by station.
  ASSERT_EQ(profile.fQueries.size(), event.fStations.size());
  for (std::size_t i = 0; i < event.fStations.size(); ++i) {
    // The profile gets offsets from the core, not positions: station 0 at (1500, 0) with the core
    // at (120, −340) is asked at (1380, 340).
    EXPECT_EQ(profile.fQueries[i].fX, event.fStations[i].fX - event.fCoreX);
    EXPECT_EQ(profile.fQueries[i].fY, event.fStations[i].fY - event.fCoreY);
    EXPECT_EQ(profile.fQueries[i].fTheta, event.fTheta);
    EXPECT_EQ(profile.fQueries[i].fPhi, event.fPhi);
    EXPECT_EQ(profile.fQueries[i].fEnergy, 1e19);
  }
}

TEST(MuonScaleLikelihood, ZeroMuonScaleExcludesATriggeredStation)
{
  recotest::FunctionMuonProfile profile([](double, double) { return 2.0; });
  const tls::MuonScaleLikelihood likelihood(ThreeStationEvent(), recotest::SimpleTank(), profile, nullptr);
  // N19 = 0 is a valid argument: it expects no muons, so a triggered station's signal has density
  // 0 and ln L is −inf. A negative or NaN scale is a caller's error and throws instead.
  EXPECT_EQ(likelihood.LogLikelihood(0), -std::numeric_limits<double>::infinity());
  EXPECT_THROW(likelihood.LogLikelihood(-1), std::invalid_argument);
  EXPECT_THROW(likelihood.LogLikelihood(std::nan("")), std::invalid_argument);
}

TEST(MuonScaleLikelihood, RejectsModelValuesNoFitCanUseNamingTheStation)
{
  struct Case {
    const char* fName;
    double fNu;
    double fRatio;
  };
  // The ratio −1 is refused because signals are divided by 1 + ratio, which would be 0.
  for (const Case& c : {Case{"negative muons", -1, 0}, Case{"NaN muons", std::nan(""), 0},
                        Case{"infinite muons", INFINITY, 0}, Case{"ratio -1", 1, -1}, Case{"NaN ratio", 1, NAN}}) {
    // The x offsets are 1380, −870 and 630 m, so only station 0 gets the bad muon number. A bad
    // ratio applies to all the stations, and the first of them is the one named.
    recotest::FunctionMuonProfile profile([&](double x, double) { return x > 1000 ? c.fNu : 1.0; });
    recotest::ConstantEM em(c.fRatio);
    try {
      // Nothing is evaluated here, so the exception has to come from the constructor.
      tls::MuonScaleLikelihood(ThreeStationEvent(), recotest::SimpleTank(), profile, &em);
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.fName << ": no exception";
    } catch (const std::invalid_argument& e) {
      // The message has to give the station's position on the ground, as in the event, not its
      // offset from the core.
      EXPECT_NE(std::string(e.what()).find("station 0 at (1500, 0) m"), std::string::npos)
          << c.fName << ": " << e.what();
    }
  }
}

}  // namespace
