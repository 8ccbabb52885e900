// SPDX-License-Identifier: BSD-3-Clause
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

MuonScaleLikelihood::MuonScaleLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse,
                                         VMuonProfile& muonProfile, VEMComponent* const em) :
  fTankResponse(tankResponse), fTheta(event.fTheta)
{
  event.Validate();
  fStations.reserve(event.fStations.size());
  for (std::size_t i = 0; i < event.fStations.size(); ++i) {
    const InclinedStation& station = event.fStations[i];
    const double dx = station.fX - event.fCoreX;
    const double dy = station.fY - event.fCoreY;
    StationTerm term;
    term.fR = rPerpendicular(dx, dy, event.fTheta, event.fPhi);
    term.fEMRatio = em ? em->SignalRatio(dx, dy, 0, event.fTheta, event.fPhi) : 0;
    term.fNu = muonProfile.NMuon(dx, dy, event.fTheta, event.fPhi, kReferenceEnergy);
    term.fSignal = station.fSignal;
    term.fTriggered = station.fTriggered;
    term.fOnePlusR = 1 + term.fEMRatio;
    term.fMuonicSignal = (term.fTriggered ? station.fSignal : event.fThreshold) / term.fOnePlusR;
    if (!(std::isfinite(term.fNu) && term.fNu >= 0))
      throw std::invalid_argument(StationName(i, station) + ": the muon profile expects " + std::to_string(term.fNu) +
                                  " muons; a fit needs a finite, non-negative number");
    if (!(std::isfinite(term.fEMRatio) && 1 + term.fEMRatio > 0))
      throw std::invalid_argument(StationName(i, station) + ": the EM model gives S_em/S_mu = " +
                                  std::to_string(term.fEMRatio) + "; a fit needs 1 + S_em/S_mu positive and finite");
    fStations.push_back(term);
  }
}

template <bool kStopWhenExcluded>
double
MuonScaleLikelihood::Sum(const double n19) const
{
  if (!(n19 >= 0))
    throw std::invalid_argument("muon scale likelihood: N19 = " + std::to_string(n19) +
                                " is not a non-negative number");
  double triggered = 0;
  double silent = 0;
  for (const StationTerm& s : fStations) {
    const double mu = n19 * s.fNu;
    double& sum = s.fTriggered ? triggered : silent;
    if (s.fTriggered)
      sum += std::log(fTankResponse.PoissonConvolvedPDF(s.fMuonicSignal, fTheta, s.fR, mu) / s.fOnePlusR);
    else
      sum += std::log(fTankResponse.PoissonConvolvedCDF(s.fMuonicSignal, fTheta, s.fR, mu, false));
    if (kStopWhenExcluded && !(sum > -std::numeric_limits<double>::infinity()))
      return -std::numeric_limits<double>::infinity();
  }
  return triggered + silent;
}

double
MuonScaleLikelihood::LogLikelihood(const double n19) const
{
  return Sum<false>(n19);
}

double
MuonScaleLikelihood::LogLikelihoodOrExcluded(const double n19) const
{
  return Sum<true>(n19);
}

}  // namespace tls
