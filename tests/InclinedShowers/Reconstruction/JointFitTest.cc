// The joint fit of the core and N19: its statuses, and its closure on a
// few simulated events with the shipped models.

#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>

#include "ReconstructionTestSupport.h"

#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FitCoreAndMuonScale, NeedsThreeTriggeredStations)
{
  tls::InclinedEvent event;
  event.fTheta = 70 * utl::degree;
  event.fStations = {{0, 0, 20, true}, {1500, 0, 12, true}, {750, 1299, 1, false}, {3000, 0, 30, true, false, false}};
  recotest::FunctionMuonProfile profile([](double, double) { return 5.; });
  const tls::MuonScaleFit fit = tls::FitCoreAndMuonScale(event, recotest::SimpleTank(), profile, nullptr);
  EXPECT_FALSE(fit.fConverged);
  EXPECT_EQ(fit.fStatus, tls::MuonScaleFit::eTooFewStations);
  EXPECT_STREQ(tls::StatusName(fit.fStatus), "too few stations");
  EXPECT_EQ(fit.fStations, 3u);  // the dead one is not in the likelihood
}

TEST(FitCoreAndMuonScale, RecoversSimulatedCoresAndScales)
{
  ParametricMuonProfileNS::ParametricMuonProfile profile(recotest::ExampleBranch("ParametricMuonProfile.xml"));
  tls::EMComponentZor em(recotest::ExampleBranch("EMComponent/EMComponentZor.xml"));
  const tls::VTankResponse& tank = recotest::SimpleTank();
  tls::SimulationOptions options;
  options.fDeadFraction = 0.02;
  options.fSaturation = 500;
  tls::InclinedShowerSimulator simulator(tank, profile, &em, options);
  const auto events = simulator.Simulate(70 * utl::degree, 0, 1, 3, 12, 7);
  const auto fits = tls::FitCoresAndMuonScales(events, tank, profile, &em, 2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    const tls::MuonScaleFit& f = fits[i];
    ASSERT_TRUE(f.fConverged) << i << ": " << tls::StatusName(f.fStatus);
    EXPECT_LT(f.fLower, f.fN19);
    EXPECT_GT(f.fUpper, f.fN19);
    EXPECT_NEAR(f.fSigma, 0.5 * (f.fUpper - f.fLower), 1e-12);
    EXPECT_GT(f.fCoreCovXX, 0);
    EXPECT_GT(f.fCoreCovYY, 0);
    EXPECT_LT(f.fCoreCovXY * f.fCoreCovXY, f.fCoreCovXX * f.fCoreCovYY);
    EXPECT_LT(std::fabs(f.fN19 - 1), 5 * f.fSigma) << i;
    EXPECT_LT(std::hypot(f.fCoreX - events[i].fCoreTrueX, f.fCoreY - events[i].fCoreTrueY), 1000) << i;
    // The maximum beats the truth.
    const tls::JointLikelihood likelihood(events[i], tank, profile, &em);
    EXPECT_GE(f.fLogLikelihood, likelihood.LogLikelihood(events[i].fCoreTrueX, events[i].fCoreTrueY, 1.));
  }
}

}  // namespace
