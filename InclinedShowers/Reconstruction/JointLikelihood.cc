/*
 * Computes ln L for a trial core and N19 in two stages: the station terms are gathered from the
 * shared models under the optional mutex, then summed with the tank response outside it. Both
 * public forms take this one path, and a flag decides whether a non-finite core throws or gives
 * −inf.
 */
#include <InclinedShowers/Reconstruction/JointLikelihood.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace tls {

JointLikelihood::JointLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse,
                                 VMuonProfile& muonProfile, VEMComponent* const em, std::mutex* const modelLock) :
  fEvent(event), fTankResponse(tankResponse), fMuonProfile(muonProfile), fEM(em), fModelLock(modelLock)
{
  fEvent.Validate();
  if (fEvent.HasCore()) {
    fStartX = fEvent.fCoreX;
    fStartY = fEvent.fCoreY;
  } else
    SignalBarycentre(fEvent, fStartX, fStartY);
}

double
JointLikelihood::Evaluate(const double coreX, const double coreY, const double n19, const bool strict) const
{
  // Tested before the models are asked, so a NaN start, as from an event without triggered
  // stations, never reaches the profile.
  if (!(std::isfinite(coreX) && std::isfinite(coreY))) {
    if (strict)
      throw std::invalid_argument("joint likelihood: the core (" + std::to_string(coreX) + ", " +
                                  std::to_string(coreY) + ") m is not finite");
    return -std::numeric_limits<double>::infinity();
  }
  std::vector<MuonScaleLikelihood::StationTerm> terms;
  bool valid;
  {
    // Stays empty, and unlocks nothing, when no mutex was given; the inner scope releases a held
    // one before the costly sum.
    std::unique_lock<std::mutex> lock;
    if (fModelLock)
      lock = std::unique_lock<std::mutex>(*fModelLock);
    valid = MuonScaleLikelihood::StationTerms(fEvent, coreX, coreY, fMuonProfile, fEM, strict, terms);
  }
  if (!valid)
    return -std::numeric_limits<double>::infinity();
  return MuonScaleLikelihood::Sum(terms, fTankResponse, fEvent.fTheta, n19, !strict);
}

double
JointLikelihood::LogLikelihood(const double coreX, const double coreY, const double n19) const
{
  return Evaluate(coreX, coreY, n19, true);
}

double
JointLikelihood::LogLikelihoodOrExcluded(const double coreX, const double coreY, const double n19) const
{
  return Evaluate(coreX, coreY, n19, false);
}

MuonScaleLikelihood
JointLikelihood::AtCore(const double coreX, const double coreY) const
{
  // Held until the returned object is built, because its constructor is handed the shared profile
  // and EM model.
  std::unique_lock<std::mutex> lock;
  if (fModelLock)
    lock = std::unique_lock<std::mutex>(*fModelLock);
  return MuonScaleLikelihood(fEvent, coreX, coreY, fTankResponse, fMuonProfile, fEM);
}

}  // namespace tls
