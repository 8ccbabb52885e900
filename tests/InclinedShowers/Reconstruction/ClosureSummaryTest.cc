// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/ClosureSummary.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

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
  EXPECT_NEAR(s.fBias.fValue, 0.0666666666666667, 1e-12);
  EXPECT_NEAR(s.fBias.fError, ratioSd / std::sqrt(3.), 1e-12);
  EXPECT_NEAR(s.fResolution.fValue, ratioSd, 1e-12);
  EXPECT_NEAR(s.fResolution.fError, ratioSd / 2, 1e-12);
  EXPECT_NEAR(s.fPullMean.fValue, 2. / 3, 1e-12);
  const double pullSd = std::sqrt((25. / 9 + 1. / 9 + 16. / 9) / 2);
  EXPECT_NEAR(s.fPullWidth.fValue, pullSd, 1e-12);
  EXPECT_NEAR(s.fPullWidth.fError, pullSd / 2, 1e-12);
}

TEST(ClosureSummary, NeedsTrueValuesAndMatchingSizes)
{
  std::vector<tls::InclinedEvent> events(2);
  events[0].fN19True = 1;
  EXPECT_THROW(tls::ClosureSummary::Of(events, {Fit(1, 1), Fit(1, 1)}), std::invalid_argument);
  events[1].fN19True = 1;
  EXPECT_THROW(tls::ClosureSummary::Of(events, {Fit(1, 1)}), std::invalid_argument);
  EXPECT_TRUE(std::isnan(tls::ClosureSummary::Of(events, {Fit(1, 1), Fit(1, 1, false)}).fBias.fValue));
}

}  // namespace
