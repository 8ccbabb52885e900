// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include <InclinedShowers/Reconstruction/LogScaleSearch.h>
#include <InclinedShowers/Reconstruction/ParallelFits.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

// A maximum this close to a bound [relative] is taken to lie on it: the
// search cannot step closer than about its tolerance.
constexpr double kBoundMargin = 1e-5;

// Fall of ln L below its maximum that marks the ends of the interval; for a parabolic ln L it is
// reached one standard deviation away.
constexpr double kHalf = 0.5;

// The first step [as a factor of N19] from the maximum towards an end of
// the interval.
constexpr double kFirstIntervalStep = 1.2;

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
    case MuonScaleFit::eTooFewStations:
      return "too few stations";
    case MuonScaleFit::eCoreFarAway:
      return "core far away";
    case MuonScaleFit::eNoCovariance:
      return "no covariance";
  }
  // Reached only for a value outside the enumeration; with no default label, compilers can warn
  // when an enumerator is left out of the switch.
  return "unknown";
}

// Takes the expected signal as proportional to N19, so that the ratio of seen to expected signal
// is the scale itself. Without a triggered station the result is 0, and with no expected signal
// either it is 0/0, a NaN.
double
MomentEstimate(const MuonScaleLikelihood& likelihood)
{
  double signal = 0;
  double expected = 0;
  for (const MuonScaleLikelihood::StationTerm& s : likelihood.GetStationTerms()) {
    // An untriggered station holds the reduced threshold in fMuonicSignal, not a measurement, so
    // it must stay out of the sum; its expectation still counts below.
    if (s.fTriggered)
      signal += s.fMuonicSignal;
    expected += s.fNu * likelihood.GetTankResponse().Mean(likelihood.GetTheta(), s.fR, 1);
  }
  return signal / expected;
}

namespace {

// Runs the search and sorts its outcome. `done` comes back false only for a converged maximum
// inside the range, the one case where an interval is worth seeking.
MuonScaleFit
Maximum(const MuonScaleLikelihood& likelihood, unsigned long& evaluations, bool& done)
{
  MuonScaleFit fit;
  fit.fStations = likelihood.GetNStations();
  fit.fCoreX = likelihood.GetCoreX();
  fit.fCoreY = likelihood.GetCoreY();
  const auto lnL = [&](const double n19) {
    ++evaluations;
    return likelihood.LogLikelihoodOrExcluded(n19);
  };
  const LogScaleMaximum best =
      FindMaximumOnLogScaleFrom(lnL, MuonScaleFit::kN19Min, MuonScaleFit::kN19Max, MomentEstimate(likelihood));
  fit.fN19 = best.fX;
  fit.fLogLikelihood = best.fValue;
  // Holds for every branch but the last, which clears it again.
  done = true;
  fit.fStatus = MuonScaleFit::eConverged;
  // The order matters: a best point is compared with the bounds only once its value is known to be
  // finite and the search converged. With the margin, up to 1.00001e-3 counts as the lower bound
  // and from 999.99 as the upper.
  if (best.fSawInfinity || !std::isfinite(best.fValue))
    fit.fStatus = MuonScaleFit::eNotFinite;
  else if (!best.fConverged)
    fit.fStatus = MuonScaleFit::eNoConvergence;
  else if (best.fX <= MuonScaleFit::kN19Min * (1 + kBoundMargin))
    fit.fStatus = MuonScaleFit::eAtLowerBound;
  else if (best.fX >= MuonScaleFit::kN19Max * (1 - kBoundMargin))
    fit.fStatus = MuonScaleFit::eAtUpperBound;
  else
    done = false;
  fit.fConverged = fit.fStatus == MuonScaleFit::eConverged;
  fit.fEvaluations = evaluations;
  return fit;
}

}  // namespace

// Drops `done`, as fStatus tells the caller the same; sigma and the interval stay NaN.
MuonScaleFit
FindMuonScaleMaximum(const MuonScaleLikelihood& likelihood)
{
  unsigned long evaluations = 0;
  bool done = false;
  return Maximum(likelihood, evaluations, done);
}

MuonScaleFit
FitMuonScale(const MuonScaleLikelihood& likelihood)
{
  unsigned long evaluations = 0;
  bool done = false;
  MuonScaleFit fit = Maximum(likelihood, evaluations, done);
  if (done)
    return fit;
  // Adds to the same counter as the maximum search, so the total covers both stages.
  const auto lnL = [&](const double n19) {
    ++evaluations;
    return likelihood.LogLikelihoodOrExcluded(n19);
  };
  // Copies the count again, because the value Maximum stored predates the evaluations spent on the
  // interval.
  const auto finish = [&](const MuonScaleFit::EStatus status) {
    fit.fStatus = status;
    fit.fConverged = status == MuonScaleFit::eConverged;
    fit.fEvaluations = evaluations;
    return fit;
  };
  const double level = fit.fLogLikelihood - kHalf;
  // Each end is bracketed by steps outwards from the maximum, doubling,
  // rather than by the range's end, where ln L is dearest to evaluate.
  const auto crossing = [&](const double bound) {
    // `inside` keeps ln L at or above the level throughout: it starts at the maximum and moves
    // only to points that passed the test.
    double inside = fit.fN19;
    double factor = kFirstIntervalStep;
    for (;;) {
      // Squaring the factor doubles the step in ln N19. Upwards from N19 = 1 the points are 1.2,
      // 1.728, 3.58, 15.4, 285 and then the bound, 1000.
      const double outside = bound > fit.fN19 ? std::min(bound, inside * factor) : std::max(bound, inside / factor);
      // The negated comparison also stops at a NaN, which counts as below the level. At the bound
      // the search stops without evaluating ln L here, whether or not the level has been crossed.
      if (outside == bound || !(lnL(outside) >= level))
        return FindLevelCrossingOnLogScale(lnL, level, inside, outside);
      inside = outside;
      factor *= factor;
    }
  };
  const double lower = crossing(MuonScaleFit::kN19Min);
  const double upper = crossing(MuonScaleFit::kN19Max);
  fit.SetInterval(lower, upper);
  // A NaN at either end passes through its half-width into fSigma, so one test covers both sides.
  // The maximum in fN19 is kept.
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
  // All likelihoods exist before the first fit starts, so an invalid event throws before any
  // thread is launched.
  std::vector<MuonScaleLikelihood> likelihoods;
  likelihoods.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    try {
      likelihoods.emplace_back(events[i], tankResponse, muonProfile, em);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("event " + std::to_string(i) + ": " + e.what());
    }
  }

  // Sized in advance so that each worker writes only to the element of its own index, which needs
  // no lock.
  std::vector<MuonScaleFit> fits(events.size());
  detail::ForEachInParallel(events.size(), threads,
                            [&](const std::size_t i) { fits[i] = FitMuonScale(likelihoods[i]); });
  return fits;
}

}  // namespace tls
