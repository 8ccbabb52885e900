/*
 * Reduces an inclined event to one term per active station and sums ln L over those terms.
 * Construction settles the core, validates the event and asks the muon profile and the EM model
 * once per station, so that each later evaluation at a new N19 needs only the tank response. Both
 * public evaluations go through Sum and differ only in whether it stops at the first excluded
 * station. StationTerms and Sum are static and take the terms as an argument, so a caller can try
 * other cores without building an object for each.
 */
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>

#include <tls/ShowerPlaneGeometry.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

std::string
StationName(const std::size_t index, const InclinedStation& station)
{
  char text[96];
  std::snprintf(text, sizeof text, "station %zu at (%.6g, %.6g) m", index, station.fX, station.fY);
  return text;
}

}  // namespace

namespace {

// The core a fixed-core likelihood of `event` takes when none is given.
void
FixedCore(const InclinedEvent& event, double& x, double& y)
{
  // Comes first because the core is worked out in the arguments of the delegating constructor,
  // before the other constructor's own validation runs.
  event.Validate();
  if (event.HasCore()) {
    x = event.fCoreX;
    y = event.fCoreY;
  } else if (event.HasTrueCore()) {
    x = event.fCoreTrueX;
    y = event.fCoreTrueY;
  } else {
    SignalBarycentre(event, x, y);
    // A barycentre that is not finite is taken to mean that no station triggered.
    if (!std::isfinite(x))
      throw std::invalid_argument("inclined event: no core given and no triggered station to place one");
  }
}

// CoreX and CoreY return one coordinate each so that both fit into the delegating constructor's
// argument list; FixedCore therefore runs twice on the same event.
double
CoreX(const InclinedEvent& event)
{
  double x, y;
  FixedCore(event, x, y);
  return x;
}

double
CoreY(const InclinedEvent& event)
{
  double x, y;
  FixedCore(event, x, y);
  return y;
}

}  // namespace

MuonScaleLikelihood::MuonScaleLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse,
                                         VMuonProfile& muonProfile, VEMComponent* const em) :
  MuonScaleLikelihood(event, CoreX(event), CoreY(event), tankResponse, muonProfile, em)
{}

MuonScaleLikelihood::MuonScaleLikelihood(const InclinedEvent& event, const double coreX, const double coreY,
                                         const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                                         VEMComponent* const em) :
  fTankResponse(tankResponse), fTheta(event.fTheta), fCoreX(coreX), fCoreY(coreY)
{
  // Needed here too, for callers that give the core themselves and so bypass FixedCore.
  event.Validate();
  if (!(std::isfinite(coreX) && std::isfinite(coreY)))
    throw std::invalid_argument("muon scale likelihood: the core (" + std::to_string(coreX) + ", " +
                                std::to_string(coreY) + ") m is not finite");
  // With `strict` set a bad station throws, so the returned flag carries no news and is ignored.
  StationTerms(event, coreX, coreY, muonProfile, em, true, fStations);
}

bool
MuonScaleLikelihood::StationTerms(const InclinedEvent& event, const double coreX, const double coreY,
                                  VMuonProfile& muonProfile, VEMComponent* const em, const bool strict,
                                  std::vector<StationTerm>& terms)
{
  // Lets a caller reuse one vector from core to core: old terms go, the capacity stays.
  terms.clear();
  terms.reserve(event.fStations.size());
  for (std::size_t i = 0; i < event.fStations.size(); ++i) {
    const InclinedStation& station = event.fStations[i];
    // Skipped stations leave no gap in `terms`, so a term's index can differ from the station's
    // index in the event; the messages below use the latter.
    if (!station.fActive)
      continue;
    const double dx = station.fX - coreX;
    const double dy = station.fY - coreY;
    StationTerm term;
    term.fR = rPerpendicular(dx, dy, event.fTheta, event.fPhi);
    term.fEMRatio = em ? em->SignalRatio(dx, dy, 0, event.fTheta, event.fPhi) : 0;
    term.fNu = muonProfile.NMuon(dx, dy, event.fTheta, event.fPhi, kReferenceEnergy);
    term.fSignal = station.fSignal;
    term.fTriggered = station.fTriggered;
    // Saturation is tested first, so a station both saturated and triggered gives the saturated
    // term, a probability of exceeding the signal instead of a density at it.
    term.fTerm = station.fSaturated ? eSaturated : station.fTriggered ? eSignal : eSilent;
    term.fOnePlusR = 1 + term.fEMRatio;
    // With R = 0.2, a triggered signal of 12 VEM gives 10, and a silent station with a threshold
    // of 3 VEM gives 2.5. If 1 + R is 0 or not finite, the value is never stored, as the checks
    // below leave first.
    term.fMuonicSignal = (term.fTriggered ? station.fSignal : event.fThreshold) / term.fOnePlusR;
    // Zero expected muons are accepted; only negative, infinite or NaN numbers are refused.
    const bool nuValid = std::isfinite(term.fNu) && term.fNu >= 0;
    const bool ratioValid = std::isfinite(term.fEMRatio) && 1 + term.fEMRatio > 0;
    if (!strict && !(nuValid && ratioValid))
      return false;
    if (!nuValid)
      throw std::invalid_argument(StationName(i, station) + ": the muon profile expects " + std::to_string(term.fNu) +
                                  " muons; a fit needs a finite, non-negative number");
    if (!ratioValid)
      throw std::invalid_argument(StationName(i, station) + ": the EM model gives S_em/S_mu = " +
                                  std::to_string(term.fEMRatio) + "; a fit needs 1 + S_em/S_mu positive and finite");
    terms.push_back(term);
  }
  return true;
}

double
MuonScaleLikelihood::Sum(const std::vector<StationTerm>& terms, const VTankResponse& tankResponse, const double theta,
                         const double n19, const bool stopWhenExcluded)
{
  // Written as a negation so that a NaN is refused along with negative values.
  if (!(n19 >= 0))
    throw std::invalid_argument("muon scale likelihood: N19 = " + std::to_string(n19) +
                                " is not a non-negative number");
  double signal = 0;
  double saturated = 0;
  double silent = 0;
  for (const StationTerm& s : terms) {
    const double mu = n19 * s.fNu;
    // Each kind of term has its own partial sum. Floating-point addition depends on order, so
    // merging the three into one would change the last digits of ln L.
    double* sum = &silent;
    switch (s.fTerm) {
      case eSignal:
        // The division by 1 + R turns the density in the muonic signal into one in the total
        // signal. It does not depend on N19, but it does change with the core, so likelihoods at
        // different cores are comparable only with it.
        sum = &signal;
        *sum += std::log(tankResponse.PoissonConvolvedPDF(s.fMuonicSignal, theta, s.fR, mu) / s.fOnePlusR);
        break;
      case eSaturated:
        sum = &saturated;
        *sum += std::log(tankResponse.PoissonConvolvedCDF(s.fMuonicSignal, theta, s.fR, mu, true));
        break;
      case eSilent:
        *sum += std::log(tankResponse.PoissonConvolvedCDF(s.fMuonicSignal, theta, s.fR, mu, false));
        break;
    }
    // The negation catches NaN as well as −inf. A sum of +inf passes, which lets the fit see it
    // and report the value as not finite.
    if (stopWhenExcluded && !(*sum > -std::numeric_limits<double>::infinity()))
      return -std::numeric_limits<double>::infinity();
  }
  return signal + saturated + silent;
}

double
MuonScaleLikelihood::LogLikelihood(const double n19) const
{
  return Sum(fStations, fTankResponse, fTheta, n19, false);
}

double
MuonScaleLikelihood::LogLikelihoodOrExcluded(const double n19) const
{
  return Sum(fStations, fTankResponse, fTheta, n19, true);
}

}  // namespace tls
