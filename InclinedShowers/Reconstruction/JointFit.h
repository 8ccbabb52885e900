#ifndef INCLINEDSHOWERS_RECONSTRUCTION_JOINTFIT_H
#define INCLINEDSHOWERS_RECONSTRUCTION_JOINTFIT_H

// The maximum-likelihood core and muon scale of an inclined event together:
// the (cx, cy, N19), N19 in [1e-3, 1e3], that maximise JointLikelihood, to
// 0.01 m in the core and 1e-6 relative in N19, by NLopt's BOBYQA on
// (cx, cy, ln N19), started at the event's core (or the signal barycentre)
// and the fixed-core fit there.
//
// The interval of N19 is that of the profile likelihood,
// ln L_p(N19) = max over (cx, cy) of ln L: n19_lower and n19_upper are where
// ln L_p = ln L_max − 1/2, each to 1e-6 relative (secants on ln N19 from
// the parabola through the maximum; every value a maximisation over the
// core by Newton's steps with the core block of −H, or BOBYQA where they do
// not settle); fSigma is the mean half-width. The core's covariance is the
// (cx, cy) block of the inverse of −H, H the Hessian of ln L in
// (cx, cy, N19) at the maximum (central differences, from 1 m in the core
// and 1e-3 in ln N19, then half the errors until the steps settle). A
// second search from the mirror image of the maximum across the line along
// the azimuth through the loudest station keeps the better maximum.
//
// A fit that cannot measure says so (fConverged false, fStatus): fewer
// than three triggered stations, the maximum at a bound of N19, a core more
// than 3000 m from every triggered station, a −H that is not positive
// definite, or an interval that does not close within the range.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/JointLikelihood.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include <vector>

namespace tls {

/// The farthest [m] a fitted core may lie from the nearest triggered station.
constexpr double kMaximumCoreDistance = 3000;
/// Triggered stations a fit of the core needs.
constexpr std::size_t kMinimumTriggered = 3;

/// Fits one event. Thread-safe where the likelihood's models are (see
/// JointLikelihood on the profile's lock).
MuonScaleFit FitCoreAndMuonScale(const JointLikelihood& likelihood);

/// Builds the likelihood of `event` and fits it on the calling thread.
MuonScaleFit FitCoreAndMuonScale(const InclinedEvent& event, const VTankResponse& tankResponse,
                                 VMuonProfile& muonProfile, VEMComponent* em);

/// Fits `events` on `threads` threads (0: one per hardware thread), results
/// in input order and the same whatever the thread count. The profile and
/// the EM model are asked under one lock. Errors of an event
/// (std::invalid_argument) name its index.
std::vector<MuonScaleFit> FitCoresAndMuonScales(const std::vector<InclinedEvent>& events,
                                                const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                                                VEMComponent* em, unsigned threads = 0);

}  // namespace tls

#endif
