// SPDX-License-Identifier: BSD-3-Clause
// The joint fit of the core and N19: its statuses, and its closure on a
// few simulated events with the shipped models.

#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>

#include "ReconstructionTestSupport.h"

#include <utl/Units.h>

#include <boost/math/special_functions/lambert_w.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A tank whose density of exactly n muons at distance r is
// exp(−r²/(2 L²)) n!/(n − k)! z^n, whatever the signal: folded, each
// station adds −r²/(2 L²) + k ln μ − (1 − z) μ + const, so with a muon
// profile that expects ν everywhere ln L is a Gaussian in the core times a
// Gamma shape in N19, and both the profile interval and the covariance are
// known in closed form.
class SeparableTank final : public recotest::TestTank {
 public:
  SeparableTank(const unsigned long k, const double z, const double length, const double r0 = 0) :
    fShape(k, z), fLength(length), fR0(r0)
  {}
  double PDF(double s, double theta, const double r, const unsigned long n) const override
  {
    return std::exp(-(r - fR0) * (r - fR0) / (2 * fLength * fLength)) * fShape.PDF(s, theta, r, n);
  }

 private:
  recotest::GammaShapeTank fShape;
  double fLength;
  double fR0;  // the distance [m] each station's density favours
};

tls::InclinedEvent
Triangle()
{
  tls::InclinedEvent event;
  event.fTheta = 60 * utl::degree;
  event.fStations = {{0, 0, 10, true}, {1500, 0, 10, true}, {750, 1299, 10, true}};
  return event;
}

TEST(FitCoreAndMuonScale, SaysWhenItCannotMeasure)
{
  // N19 is largest at k / ((1 − z) ν) = 20 / (0.5 ν); the interval's
  // relative half-width is about 1/√60.
  struct Case {
    const char* fName;
    double fNu;
    double fR0;
    tls::MuonScaleFit::EStatus fStatus;
  };
  const Case cases[] = {
      {"largest beyond 1e3", 1e-3, 0, tls::MuonScaleFit::eAtUpperBound},
      {"largest below 1e-3", 1e6, 0, tls::MuonScaleFit::eAtLowerBound},
      {"largest at 900, upper end beyond 1e3", 20 / (0.5 * 900), 0, tls::MuonScaleFit::eNoInterval},
      {"densities favour stations 8 km from the core", 20, 8000, tls::MuonScaleFit::eCoreFarAway},
  };
  for (const Case& c : cases) {
    const SeparableTank tank(20, 0.5, 300, c.fR0);
    recotest::FunctionMuonProfile profile([&](double, double) { return c.fNu; });
    const tls::MuonScaleFit fit = tls::FitCoreAndMuonScale(Triangle(), tank, profile, nullptr);
    EXPECT_FALSE(fit.fConverged) << c.fName;
    EXPECT_EQ(fit.fStatus, c.fStatus) << c.fName << ": " << tls::StatusName(fit.fStatus);
  }
}

TEST(FitCoreAndMuonScale, ProfileIntervalAndCovarianceOfASeparableLikelihoodAreTheClosedForms)
{
  const unsigned long k = 20;
  const double z = 0.5, nu = 20, length = 300;
  const double theta = 60 * utl::degree;
  const SeparableTank tank(k, z, length);
  recotest::FunctionMuonProfile profile([=](double, double) { return nu; });
  tls::InclinedEvent event;
  event.fTheta = theta;
  event.fStations = {{0, 0, 10, true}, {1500, 0, 10, true}, {750, 1299, 10, true}};
  const tls::MuonScaleFit fit = tls::FitCoreAndMuonScale(event, tank, profile, nullptr);
  ASSERT_TRUE(fit.fConverged) << tls::StatusName(fit.fStatus);

  // ln L = 3k ln N19 − 3 (1 − z) ν N19 − Σ r_i² / (2 L²) + const: N19 is
  // largest at k / ((1 − z) ν); the interval's ends are t N19 with
  // ln t − t + 1 = −1/(2 · 3k), the core is the centroid of the stations in
  // the shower plane, and −H gives σ_x = L / (√3 cos θ), σ_y = L / √3.
  const double best = k / ((1 - z) * nu);
  const double level = -std::exp(-1 - 1 / (2. * 3 * k));
  EXPECT_NEAR(fit.fN19 / best, 1, 1e-6);
  EXPECT_NEAR(fit.fLower / (best * -boost::math::lambert_w0(level)), 1, 2e-6);
  EXPECT_NEAR(fit.fUpper / (best * -boost::math::lambert_wm1(level)), 1, 2e-6);
  EXPECT_NEAR(fit.fCoreX, 750, 0.05);
  EXPECT_NEAR(fit.fCoreY, 1299. / 3, 0.05);
  EXPECT_NEAR(fit.fCoreCovXX / (length * length / (3 * std::cos(theta) * std::cos(theta))), 1, 1e-4);
  EXPECT_NEAR(fit.fCoreCovYY / (length * length / 3), 1, 1e-4);
  EXPECT_NEAR(fit.fCoreCovXY, 0, 1e-4 * fit.fCoreCovYY);
}

TEST(FitCoreAndMuonScale, DensitiesThatAreNotNumbersAreNotFinite)
{
  const recotest::BrokenTank tank;
  recotest::FunctionMuonProfile profile([](double, double) { return 5.; });
  tls::InclinedEvent event;
  event.fTheta = 70 * utl::degree;
  event.fStations = {{0, 0, 20, true}, {1500, 0, 12, true}, {750, 1299, 9, true}};
  const tls::MuonScaleFit fit = tls::FitCoreAndMuonScale(event, tank, profile, nullptr);
  EXPECT_FALSE(fit.fConverged);
  EXPECT_EQ(fit.fStatus, tls::MuonScaleFit::eNotFinite);
}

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
