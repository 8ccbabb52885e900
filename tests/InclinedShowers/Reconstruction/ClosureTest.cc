// SPDX-License-Identifier: BSD-3-Clause
// A small closure of the muon-scale fit with the shipped models: the full
// study (2000 events per point) runs as a command; this one keeps CI fast
// and catches a simulation and a likelihood that stop agreeing.

#include <InclinedShowers/Reconstruction/ClosureSummary.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include "ReconstructionTestSupport.h"

#include <utl/Units.h>

#include <gtest/gtest.h>

namespace {

TEST(MuonScaleClosure, ShippedModelsRecoverTheSimulatedScale)
{
  ParametricMuonProfileNS::ParametricMuonProfile profile(recotest::ExampleBranch("ParametricMuonProfile.xml"));
  tls::EMComponentZor em(recotest::ExampleBranch("EMComponent/EMComponentZor.xml"));
  const tls::VTankResponse& tank = recotest::SimpleTank();
  tls::InclinedShowerSimulator simulator(tank, profile, &em);
  const auto events = simulator.Simulate(70 * utl::degree, 40 * utl::degree, 1.5, 3, 200, 12);
  const auto fits = tls::FitMuonScales(events, tank, profile, &em, 2);
  const tls::ClosureSummary s = tls::ClosureSummary::Of(events, fits);
  EXPECT_EQ(s.fConverged, events.size());
  // Four standard errors at 200 events.
  EXPECT_NEAR(s.fBias.fValue, 0, 4 * s.fBias.fError);
  EXPECT_NEAR(s.fPullMean.fValue, 0, 0.3);
  EXPECT_NEAR(s.fPullWidth.fValue, 1, 0.2);
  EXPECT_GT(s.fResolution.fValue, 0.02);
  EXPECT_LT(s.fResolution.fValue, 0.2);
}

}  // namespace
