// SPDX-License-Identifier: BSD-3-Clause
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
    if (!(std::isfinite(truth) && truth > 0))
      throw std::invalid_argument("closure summary: event " + std::to_string(i) + " has no simulated N19");
    if (!fits[i].fConverged)
      continue;
    ratios.push_back(fits[i].fN19 / truth);
    pulls.push_back((fits[i].fN19 - truth) / fits[i].fSigma);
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
    summary.fBias = summary.fPullMean = summary.fPullWidth = summary.fResolution = {nan, nan};
    return summary;
  }
  const double n = static_cast<double>(ratios.size());
  const Moments ratio = MeanAndStDev(ratios);
  const Moments pull = MeanAndStDev(pulls);
  summary.fBias = MeanEstimate({ratio.fMean - 1, ratio.fStDev}, n);
  summary.fResolution = WidthEstimate(ratio, n);
  summary.fPullMean = MeanEstimate(pull, n);
  summary.fPullWidth = WidthEstimate(pull, n);
  return summary;
}

}  // namespace tls
