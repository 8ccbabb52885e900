// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALEFIT_H
#define INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALEFIT_H

// The maximum-likelihood muon scale of an inclined event with its core held
// fixed: the N19 in [1e-3, 1e3] that maximises MuonScaleLikelihood
// (bracketed from a moment estimate, then Brent's method on ln N19, to 1e-6
// relative), and its error σ, the mean of the two half-widths of the
// interval where ln L ≥ ln L_max − 1/2 (each end found to 1e-10 relative by
// TOMS Algorithm 748). The fit of the core and N19 together (JointFit.h)
// gives its results in the same form.
//
// A fit whose maximum lies at a bound of the range, whose interval does
// not close within the range, or whose likelihood is nowhere finite,
// reports it (fConverged false, fStatus says why) rather than passing off
// its numbers as a measurement. Values of ln L that are NaN (a station
// density that rounding took below 0, as finite differences of a tabulated
// CDF can far in a tail) count as excluded, like −inf.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>
#include <tls/VTankResponse.h>

#include <cstddef>
#include <limits>
#include <vector>

namespace tls {

struct MuonScaleFit {
  /// The range searched.
  static constexpr double kN19Min = 1e-3;
  static constexpr double kN19Max = 1e3;

  enum EStatus {
    eConverged = 0,
    eAtLowerBound,    ///< ln L is largest at N19 = 1e-3 (no muons seen, say)
    eAtUpperBound,    ///< ln L is largest at N19 = 1e3
    eNoInterval,      ///< ln L does not fall by 1/2 within the range on one side
    eNotFinite,       ///< ln L is +inf somewhere, or nowhere finite
    eNoConvergence,   ///< the maximum search ran out of steps
    eTooFewStations,  ///< fewer than three triggered stations to fit a core with
    eCoreFarAway,     ///< the fitted core lies more than 3000 m from every triggered station
    eNoCovariance     ///< −Hessian of ln L at the maximum is not positive definite
  };

  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  /// The best point found (also when not converged, for diagnosis).
  double fN19 = kNaN;
  /// (fLowerHalfWidth + fUpperHalfWidth) / 2; NaN without an interval.
  double fSigma = kNaN;
  double fLowerHalfWidth = kNaN;  ///< N19 − the lower end of the interval
  double fUpperHalfWidth = kNaN;  ///< the upper end − N19
  double fLower = kNaN;           ///< the lower end of the interval
  double fUpper = kNaN;           ///< the upper end
  double fLogLikelihood = kNaN;   ///< ln L at fN19 (and the core)
  /// The core [m]: the fitted one, or the one a fixed-core fit held.
  double fCoreX = kNaN;
  double fCoreY = kNaN;
  /// The core's covariance [m²]; NaN where the core was held fixed.
  double fCoreCovXX = kNaN;
  double fCoreCovXY = kNaN;
  double fCoreCovYY = kNaN;
  std::size_t fStations = 0;  ///< active stations in the likelihood, triggered or not
  bool fConverged = false;
  EStatus fStatus = eNoConvergence;
  unsigned long fEvaluations = 0;  ///< likelihood evaluations spent

  /// Sets the interval [lower, upper] around fN19, its half widths and
  /// fSigma from them.
  void SetInterval(const double lower, const double upper)
  {
    fLower = lower;
    fUpper = upper;
    fLowerHalfWidth = fN19 - lower;
    fUpperHalfWidth = upper - fN19;
    fSigma = 0.5 * (fLowerHalfWidth + fUpperHalfWidth);
  }
};

/// A word for the status ("converged", "at lower bound", "at upper bound",
/// "no interval", "not finite", "no convergence", "too few stations",
/// "core far away", "no covariance").
const char* StatusName(MuonScaleFit::EStatus status);

/// Fits one event whose likelihood is built already. Thread-safe where the
/// likelihood's tank response is.
MuonScaleFit FitMuonScale(const MuonScaleLikelihood& likelihood);

/// The moment estimate of N19 the fixed-core fit starts from: the muonic
/// signal of the triggered stations, Σ S_i / (1 + R_i), over what N19 = 1
/// gives all active stations, Σ nu_i Mean(theta, r_i, 1).
double MomentEstimate(const MuonScaleLikelihood& likelihood);

/// Only the maximum of ln L (fN19, fLogLikelihood, fStatus of the search),
/// no interval: the start of a joint fit.
MuonScaleFit FindMuonScaleMaximum(const MuonScaleLikelihood& likelihood);

/// Builds the likelihood of `event` and fits it (the muon profile is used by
/// the calling thread only).
MuonScaleFit FitMuonScale(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                          VEMComponent* em);

/// Fits `events`, results in the same order. The likelihoods are built one
/// after the other on the calling thread, so the muon profile (which caches
/// the last shower and serves one thread at a time) is never shared; only
/// the fits, which call the tank response's const operations, run on
/// `threads` threads of their own (0: one per hardware thread). The tank
/// response must allow concurrent evaluation (every shipped model does).
/// Errors of an event (std::invalid_argument) name its index.
std::vector<MuonScaleFit> FitMuonScales(const std::vector<InclinedEvent>& events, const VTankResponse& tankResponse,
                                        VMuonProfile& muonProfile, VEMComponent* em, unsigned threads = 0);

}  // namespace tls

#endif
