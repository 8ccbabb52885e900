// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include <InclinedShowers/Reconstruction/LogScaleSearch.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace tls {

namespace {

// A maximum this close to a bound [relative] is taken to lie on it: the
// search cannot step closer than about its tolerance.
constexpr double kBoundMargin = 1e-5;

constexpr double kHalf = 0.5;

}  // namespace

const char*
StatusName(const MuonScaleFit::EStatus status)
{
  switch (status) {
    case MuonScaleFit::eConverged:
      return "converged";
    case MuonScaleFit::eAtLowerBound:
      return "at lower bound";
    case MuonScaleFit::eAtUpperBound:
      return "at upper bound";
    case MuonScaleFit::eNoInterval:
      return "no interval";
    case MuonScaleFit::eNotFinite:
      return "not finite";
    case MuonScaleFit::eNoConvergence:
      return "no convergence";
  }
  return "unknown";
}

MuonScaleFit
FitMuonScale(const MuonScaleLikelihood& likelihood)
{
  MuonScaleFit fit;
  fit.fStations = likelihood.GetNStations();
  unsigned long evaluations = 0;
  const auto lnL = [&](const double n19) {
    ++evaluations;
    return likelihood.LogLikelihoodOrExcluded(n19);
  };

  const LogScaleMaximum best = FindMaximumOnLogScale(lnL, MuonScaleFit::kN19Min, MuonScaleFit::kN19Max);
  fit.fN19 = best.fX;
  fit.fLogLikelihood = best.fValue;
  const auto finish = [&](const MuonScaleFit::EStatus status) {
    fit.fStatus = status;
    fit.fConverged = status == MuonScaleFit::eConverged;
    fit.fEvaluations = evaluations;
    return fit;
  };
  if (best.fSawInfinity || !std::isfinite(best.fValue))
    return finish(MuonScaleFit::eNotFinite);
  if (!best.fConverged)
    return finish(MuonScaleFit::eNoConvergence);
  if (best.fX <= MuonScaleFit::kN19Min * (1 + kBoundMargin))
    return finish(MuonScaleFit::eAtLowerBound);
  if (best.fX >= MuonScaleFit::kN19Max * (1 - kBoundMargin))
    return finish(MuonScaleFit::eAtUpperBound);

  const double level = best.fValue - kHalf;
  const double lower = FindLevelCrossingOnLogScale(lnL, level, best.fX, MuonScaleFit::kN19Min);
  const double upper = FindLevelCrossingOnLogScale(lnL, level, best.fX, MuonScaleFit::kN19Max);
  fit.fLowerHalfWidth = best.fX - lower;
  fit.fUpperHalfWidth = upper - best.fX;
  fit.fSigma = kHalf * (fit.fLowerHalfWidth + fit.fUpperHalfWidth);
  if (std::isnan(fit.fSigma))
    return finish(MuonScaleFit::eNoInterval);
  return finish(MuonScaleFit::eConverged);
}

MuonScaleFit
FitMuonScale(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
             VEMComponent* const em)
{
  return FitMuonScale(MuonScaleLikelihood(event, tankResponse, muonProfile, em));
}

std::vector<MuonScaleFit>
FitMuonScales(const std::vector<InclinedEvent>& events, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
              VEMComponent* const em, unsigned threads)
{
  std::vector<MuonScaleLikelihood> likelihoods;
  likelihoods.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    try {
      likelihoods.emplace_back(events[i], tankResponse, muonProfile, em);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("event " + std::to_string(i) + ": " + e.what());
    }
  }

  std::vector<MuonScaleFit> fits(events.size());
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, events.size())));

  // Each worker takes the next unfitted event; every result and every
  // worker's failure has a slot of its own.
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> failures(threads);
  const auto work = [&](const unsigned worker) {
    try {
      for (std::size_t i = next++; i < events.size() && !failed; i = next++)
        fits[i] = FitMuonScale(likelihoods[i]);
    } catch (...) {
      failures[worker] = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(work, t);
  work(0);
  for (std::thread& worker : workers)
    worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);
  return fits;
}

}  // namespace tls
