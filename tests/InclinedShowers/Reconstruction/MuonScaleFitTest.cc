#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include "ReconstructionTestSupport.h"

#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <boost/math/special_functions/lambert_w.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// One triggered station with `nu` muons expected at N19 = 1.
tls::InclinedEvent
OneStation(const double signal = 10, const bool triggered = true)
{
  tls::InclinedEvent event;
  event.fTheta = 70 * utl::degree;
  event.fCoreX = event.fCoreY = 0;
  event.fStations = {{800, 300, signal, triggered}};
  return event;
}

tls::MuonScaleFit
FitGammaShape(const unsigned long k, const double z, const double nu)
{
  const recotest::GammaShapeTank tank(k, z);
  recotest::FunctionMuonProfile profile([=](double, double) { return nu; });
  return tls::FitMuonScale(OneStation(), tank, profile, nullptr);
}

TEST(FitMuonScale, IntervalOfAGammaShapedLikelihoodIsTheClosedForm)
{
  // ln L = k ln(N19 nu) − (1 − z) N19 nu + const: largest at N19 = k / ((1 − z) nu),
  // and ln L_max − 1/2 is reached at t N19, with ln t − t + 1 = −1/(2k), that is
  // t = −W(−e^(−1 − 1/(2k))) on the two real branches of Lambert's W.
  const unsigned long k = 25;
  const double z = 0.5;
  const double nu = 25;
  const double best = k / ((1 - z) * nu);
  const double level = -std::exp(-1 - 1 / (2. * k));
  const double lower = best * -boost::math::lambert_w0(level);
  const double upper = best * -boost::math::lambert_wm1(level);

  const tls::MuonScaleFit fit = FitGammaShape(k, z, nu);
  ASSERT_TRUE(fit.fConverged) << tls::StatusName(fit.fStatus);
  EXPECT_EQ(fit.fStatus, tls::MuonScaleFit::eConverged);
  EXPECT_NEAR(fit.fN19 / best, 1, 1e-6);
  // The ends are found to 1e-10; the maximum's 1e-6 shifts them by as much.
  EXPECT_NEAR(fit.fLowerHalfWidth, best - lower, 2e-6 * best);
  EXPECT_NEAR(fit.fUpperHalfWidth, upper - best, 2e-6 * best);
  EXPECT_NEAR(fit.fSigma, 0.5 * (upper - lower), 1e-9 * best);
  EXPECT_GT(fit.fUpperHalfWidth, fit.fLowerHalfWidth);  // the Gamma shape leans right
  EXPECT_EQ(fit.fStations, 1u);
}

TEST(FitMuonScale, FindsAMuonRichStationsMaximumBetweenTheScanPoints)
{
  // The signal of 20000 muons where 150 are expected at N19 = 1: ln L is
  // finite only within about 0.1 decades of N19 = 133 (the tails of the
  // folds underflow to 0), between two points of the bracketing scan.
  const tls::VTankResponse& tank = recotest::SimpleTank();
  tls::InclinedEvent event = OneStation();
  const double r = tls::rPerpendicular(event.fStations[0].fX, event.fStations[0].fY, event.fTheta, event.fPhi);
  const double muons = 20000;
  const double nu = 150;
  event.fStations[0].fSignal = muons * tank.Mean(event.fTheta, r, 1);
  recotest::FunctionMuonProfile profile([=](double, double) { return nu; });
  const tls::MuonScaleFit fit = tls::FitMuonScale(event, tank, profile, nullptr);
  ASSERT_TRUE(fit.fConverged) << tls::StatusName(fit.fStatus);
  EXPECT_NEAR(fit.fN19 / (muons / nu), 1, 1e-3);
  EXPECT_GT(fit.fSigma, 0);
  EXPECT_LT(fit.fSigma, 0.01 * fit.fN19);
}

TEST(FitMuonScale, SaysWhenItCannotMeasure)
{
  struct Case {
    const char* fName;
    tls::MuonScaleFit fFit;
    tls::MuonScaleFit::EStatus fExpected;
  };
  recotest::FunctionMuonProfile profile([](double, double) { return 3.0; });
  recotest::FunctionMuonProfile noMuons([](double, double) { return 0.0; });
  const recotest::BrokenTank broken;
  const Case cases[] = {
      // Nothing seen: the fewer muons, the likelier.
      {"silent station", tls::FitMuonScale(OneStation(1, false), recotest::SimpleTank(), profile, nullptr),
       tls::MuonScaleFit::eAtLowerBound},
      // Largest at N19 = 5000.
      {"maximum beyond 1e3", FitGammaShape(25, 0.5, 0.01), tls::MuonScaleFit::eAtUpperBound},
      // k = 1: largest at 2e-3, but ln L_max − 1/2 lies below 1e-3 (at 0.19 times the best).
      {"interval beyond 1e-3", FitGammaShape(1, 0.5, 1000), tls::MuonScaleFit::eNoInterval},
      {"NaN densities everywhere", tls::FitMuonScale(OneStation(), broken, profile, nullptr),
       tls::MuonScaleFit::eNotFinite},
      // A signal where no muons are expected: ln L = −inf for every N19.
      {"signal without muons", tls::FitMuonScale(OneStation(), recotest::SimpleTank(), noMuons, nullptr),
       tls::MuonScaleFit::eNotFinite},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.fFit.fConverged) << c.fName;
    EXPECT_EQ(c.fFit.fStatus, c.fExpected) << c.fName << ": " << tls::StatusName(c.fFit.fStatus);
  }
  EXPECT_TRUE(std::isnan(cases[2].fFit.fSigma));
  EXPECT_TRUE(std::isnan(cases[2].fFit.fLowerHalfWidth));
  EXPECT_FALSE(std::isnan(cases[2].fFit.fUpperHalfWidth));
}

TEST(FitMuonScales, ParallelFitsEqualSerialOnesInInputOrder)
{
  recotest::FunctionMuonProfile profile([](double x, double y) { return 40 * std::exp(-std::hypot(x, y) / 900); });
  std::vector<tls::InclinedEvent> events;
  for (int i = 0; i < 12; ++i) {
    tls::InclinedEvent event;
    event.fTheta = 72 * utl::degree;
    event.fCoreX = 37. * i;
    event.fCoreY = 0;
    event.fStations = {{0, 0, 20. + 3 * i, true}, {1500, 0, 6. + i, true}, {750, 1299, 2, false}};
    events.push_back(event);
  }
  const std::vector<tls::MuonScaleFit> parallel =
      tls::FitMuonScales(events, recotest::SimpleTank(), profile, nullptr, 4);
  ASSERT_EQ(parallel.size(), events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    const tls::MuonScaleFit serial = tls::FitMuonScale(events[i], recotest::SimpleTank(), profile, nullptr);
    EXPECT_EQ(parallel[i].fN19, serial.fN19) << i;
    EXPECT_EQ(parallel[i].fSigma, serial.fSigma) << i;
    EXPECT_EQ(parallel[i].fLogLikelihood, serial.fLogLikelihood) << i;
    EXPECT_EQ(parallel[i].fStatus, serial.fStatus) << i;
  }
  EXPECT_TRUE(tls::FitMuonScales({}, recotest::SimpleTank(), profile, nullptr, 3).empty());
}

TEST(FitMuonScales, AnEventItCannotTakeIsNamedByItsIndex)
{
  recotest::FunctionMuonProfile profile([](double, double) { return 3.0; });
  std::vector<tls::InclinedEvent> events(3, OneStation());
  events[2].fThreshold = -1;
  try {
    tls::FitMuonScales(events, recotest::SimpleTank(), profile, nullptr, 2);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("event 2: ", 0), 0u) << e.what();
  }
}

}  // namespace
