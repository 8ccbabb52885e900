/*
 * Checks how a closure study's simulated events and their muon-scale fits reduce to summary
 * numbers. Events and fits pair by index: each fitted scale or core is compared with its event's
 * true value, and the results become means and spreads with their errors. Every expected number is
 * worked out by hand from three converged fits, so a change of estimator, such as dividing by n
 * instead of n − 1, shows up at once.
 */
#include <InclinedShowers/Reconstruction/ClosureSummary.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// Sets only the scale, its error and the convergence flag; a test that needs the interval or the
// core must fill those fields itself.
tls::MuonScaleFit
Fit(const double n19, const double sigma, const bool converged = true)
{
  tls::MuonScaleFit fit;
  fit.fN19 = n19;
  fit.fSigma = sigma;
  fit.fConverged = converged;
  return fit;
}

TEST(ClosureSummary, MomentsOfRatiosAndPullsOverTheConvergedFits)
{
  std::vector<tls::InclinedEvent> events(4);
  for (auto& e : events)
    e.fN19True = 2;
  // Ratios 0.9, 1.1, 1.2 (the fourth fit did not converge); pulls −1, 1, 2.
  const std::vector<tls::MuonScaleFit> fits = {Fit(1.8, 0.2), Fit(2.2, 0.2), Fit(2.4, 0.2), Fit(50, 1, false)};
  const tls::ClosureSummary s = tls::ClosureSummary::Of(events, fits);
  EXPECT_EQ(s.fEvents, 4u);
  EXPECT_EQ(s.fConverged, 3u);
  const double ratioSd = std::sqrt((1. / 36 + 1. / 900 + 4. / 225) / 2);  // deviations −1/6, 1/30, 2/15
  // The bias is the mean ratio minus one: (0.9 + 1.1 + 1.2) / 3 − 1 = 0.0667. Had the unconverged
  // fit entered, its ratio of 25 would swamp this.
  EXPECT_NEAR(s.fBias.fValue, 0.0666666666666667, 1e-12);
  EXPECT_NEAR(s.fBias.fError, ratioSd / std::sqrt(3.), 1e-12);
  EXPECT_NEAR(s.fResolution.fValue, ratioSd, 1e-12);
  // The error of a spread is the spread over √(2(n − 1)), which is 2 for three fits.
  EXPECT_NEAR(s.fResolution.fError, ratioSd / 2, 1e-12);
  EXPECT_NEAR(s.fPullMean.fValue, 2. / 3, 1e-12);
  // Pulls −1, 1, 2 have mean 2/3, hence deviations −5/3, 1/3, 4/3.
  const double pullSd = std::sqrt((25. / 9 + 1. / 9 + 16. / 9) / 2);
  EXPECT_NEAR(s.fPullWidth.fValue, pullSd, 1e-12);
  EXPECT_NEAR(s.fPullWidth.fError, pullSd / 2, 1e-12);
}

TEST(ClosureSummary, NeedsTrueValuesAndMatchingSizes)
{
  std::vector<tls::InclinedEvent> events(2);
  events[0].fN19True = 1;
  // The sizes match here, so the throw comes from the second event, whose true scale was never
  // set.
  EXPECT_THROW(tls::ClosureSummary::Of(events, {Fit(1, 1), Fit(1, 1)}), std::invalid_argument);
  events[1].fN19True = 1;
  EXPECT_THROW(tls::ClosureSummary::Of(events, {Fit(1, 1)}), std::invalid_argument);
  // One converged fit gives no spread; the call then returns NaN rather than throwing.
  EXPECT_TRUE(std::isnan(tls::ClosureSummary::Of(events, {Fit(1, 1), Fit(1, 1, false)}).fBias.fValue));
}

TEST(ClosureSummary, CoverageAndTheCoresResidualsAndPulls)
{
  std::vector<tls::InclinedEvent> events(3);
  const double trueX[] = {100, 200, 300};
  for (int i = 0; i < 3; ++i) {
    events[i].fN19True = 1;
    events[i].fCoreTrueX = trueX[i];
    events[i].fCoreTrueY = 0;
  }
  std::vector<tls::MuonScaleFit> fits = {Fit(0.9, 0.1), Fit(1.15, 0.1), Fit(1.02, 0.1)};
  // Intervals [0.8, 1.0], [1.05, 1.25], [0.92, 1.12]: two of three cover 1.
  const double lower[] = {0.8, 1.05, 0.92};
  // Core residuals x: +10, −20, +40 m with σ_x 10, 20, 20 m (pulls 1, −1, 2);
  // y: 0, 5, −5 m with σ_y 5 m (pulls 0, 1, −1).
  const double dx[] = {10, -20, 40}, sx[] = {10, 20, 20}, dy[] = {0, 5, -5};
  for (int i = 0; i < 3; ++i) {
    fits[i].fLower = lower[i];
    fits[i].fUpper = lower[i] + 0.2;
    fits[i].fCoreX = trueX[i] + dx[i];
    fits[i].fCoreY = dy[i];
    fits[i].fCoreCovXX = sx[i] * sx[i];
    fits[i].fCoreCovYY = 25;
    fits[i].fCoreCovXY = 0;
  }
  const tls::ClosureSummary s = tls::ClosureSummary::Of(events, fits);
  EXPECT_NEAR(s.fCoverage.fValue, 2. / 3, 1e-12);
  // Binomial error √(p(1 − p)/n) with p = 2/3 and n = 3.
  EXPECT_NEAR(s.fCoverage.fError, std::sqrt(2. / 9 / 3), 1e-12);
  EXPECT_NEAR(s.fCoreBias[0].fValue, 10, 1e-12);
  EXPECT_NEAR(s.fCoreBias[1].fValue, 0, 1e-12);
  // Residuals 10, −20, 40 deviate from their mean 10 by 0, −30, 30, so the spread is 30 m.
  EXPECT_NEAR(s.fCoreResolution[0].fValue, std::sqrt((0. + 900 + 900) / 2), 1e-9);
  EXPECT_NEAR(s.fCorePullMean[0].fValue, 2. / 3, 1e-12);
  EXPECT_NEAR(s.fCorePullWidth[1].fValue, 1, 1e-12);
  // A fit that held its core has no covariance: the core's numbers are NaN.
  fits[1].fCoreCovXX = fits[1].fCoreCovYY = std::nan("");
  EXPECT_TRUE(std::isnan(tls::ClosureSummary::Of(events, fits).fCoreBias[0].fValue));
}

}  // namespace
