/*
 * Condenses the fits of a set of simulated events into one ClosureSummary. Of first calls Ratios,
 * which checks the input and yields a ratio and a pull per converged fit; MeanAndStDev,
 * MeanEstimate and WidthEstimate turn these into values with errors. It then counts the intervals
 * that hold the true N19 and takes the core's residuals from CoreResiduals. Events and fits are
 * paired by index alone, so both vectors must be in the same order.
 */
#include <InclinedShowers/Reconstruction/ClosureSummary.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

struct Moments {
  double fMean;
  double fStDev;
};

// Two passes, so that a sample far from 0 keeps its spread.
Moments
MeanAndStDev(const std::vector<double>& values)
{
  const double n = static_cast<double>(values.size());
  double sum = 0;
  for (const double v : values)
    sum += v;
  const double mean = sum / n;
  double squares = 0;
  for (const double v : values)
    squares += (v - mean) * (v - mean);
  // Dividing by n − 1 needs at least two values, which Of ensures before it calls this. For {1, 3}
  // the mean is 2, the squares add up to 2 and the result is √2 ≈ 1.41.
  return {mean, std::sqrt(squares / (n - 1))};
}

ClosureSummary::Estimate
MeanEstimate(const Moments& m, const double n)
{
  return {m.fMean, m.fStDev / std::sqrt(n)};
}

ClosureSummary::Estimate
WidthEstimate(const Moments& m, const double n)
{
  return {m.fStDev, m.fStDev / std::sqrt(2 * (n - 1))};
}

}  // namespace

void
ClosureSummary::Ratios(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits,
                       std::vector<double>& ratios, std::vector<double>& pulls)
{
  if (events.size() != fits.size())
    throw std::invalid_argument("closure summary: " + std::to_string(events.size()) + " events but " +
                                std::to_string(fits.size()) + " fits");
  ratios.clear();
  pulls.clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    const double truth = events[i].fN19True;
    // Negated so that NaN, the default of fN19True, fails too. The test precedes the one for
    // convergence, so an event without a true N19 throws even when its fit would be skipped.
    if (!(std::isfinite(truth) && truth > 0))
      throw std::invalid_argument("closure summary: event " + std::to_string(i) + " has no simulated N19");
    if (!fits[i].fConverged)
      continue;
    ratios.push_back(fits[i].fN19 / truth);
    pulls.push_back((fits[i].fN19 - truth) / fits[i].fSigma);
  }
}

void
ClosureSummary::CoreResiduals(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits,
                              std::vector<double> residuals[2], std::vector<double> pulls[2])
{
  for (int k = 0; k < 2; ++k) {
    residuals[k].clear();
    pulls[k].clear();
  }
  for (std::size_t i = 0; i < events.size() && i < fits.size(); ++i) {
    const MuonScaleFit& f = fits[i];
    // A NaN covariance fails the comparison just as 0 does, so the pulls below divide by a
    // positive root.
    if (!f.fConverged || !(f.fCoreCovXX > 0 && f.fCoreCovYY > 0) || !events[i].HasTrueCore())
      continue;
    const double dx = f.fCoreX - events[i].fCoreTrueX;
    const double dy = f.fCoreY - events[i].fCoreTrueY;
    residuals[0].push_back(dx);
    residuals[1].push_back(dy);
    pulls[0].push_back(dx / std::sqrt(f.fCoreCovXX));
    pulls[1].push_back(dy / std::sqrt(f.fCoreCovYY));
  }
}

ClosureSummary
ClosureSummary::Of(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits)
{
  std::vector<double> ratios;
  std::vector<double> pulls;
  Ratios(events, fits, ratios, pulls);
  ClosureSummary summary;
  summary.fEvents = events.size();
  summary.fConverged = ratios.size();
  if (ratios.size() < 2) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    summary.fBias = summary.fPullMean = summary.fPullWidth = summary.fResolution = summary.fCoverage = {nan, nan};
    for (int k = 0; k < 2; ++k)
      summary.fCoreBias[k] = summary.fCoreResolution[k] = summary.fCorePullMean[k] =
          summary.fCorePullWidth[k] = {nan, nan};
    return summary;
  }
  const double n = static_cast<double>(ratios.size());
  const Moments ratio = MeanAndStDev(ratios);
  const Moments pull = MeanAndStDev(pulls);
  // Taking 1 off every ratio moves the mean but not the spread, so the standard deviation passes
  // unchanged.
  summary.fBias = MeanEstimate({ratio.fMean - 1, ratio.fStDev}, n);
  summary.fResolution = WidthEstimate(ratio, n);
  summary.fPullMean = MeanEstimate(pull, n);
  summary.fPullWidth = WidthEstimate(pull, n);

  std::size_t covered = 0;
  for (std::size_t i = 0; i < events.size(); ++i)
    covered += fits[i].fConverged && fits[i].fLower <= events[i].fN19True && events[i].fN19True <= fits[i].fUpper;
  // n is a double, so no integer division: 68 of 100 covered give 0.68 ± √(0.68 · 0.32 / 100) ≈
  // 0.047.
  const double p = covered / n;
  summary.fCoverage = {p, std::sqrt(p * (1 - p) / n)};

  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> residuals[2], corePulls[2];
  CoreResiduals(events, fits, residuals, corePulls);
  // Equal sizes mean that CoreResiduals left out no converged fit, so n is also the count behind
  // the core estimates. With 10 converged fits and 9 residuals, they all become NaN.
  const bool everyCore = residuals[0].size() == ratios.size();
  for (int k = 0; k < 2; ++k) {
    if (!everyCore) {
      summary.fCoreBias[k] = summary.fCoreResolution[k] = summary.fCorePullMean[k] =
          summary.fCorePullWidth[k] = {nan, nan};
      continue;
    }
    const Moments residual = MeanAndStDev(residuals[k]);
    const Moments corePull = MeanAndStDev(corePulls[k]);
    summary.fCoreBias[k] = MeanEstimate(residual, n);
    summary.fCoreResolution[k] = WidthEstimate(residual, n);
    summary.fCorePullMean[k] = MeanEstimate(corePull, n);
    summary.fCorePullWidth[k] = WidthEstimate(corePull, n);
  }
  return summary;
}

}  // namespace tls
