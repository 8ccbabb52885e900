// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALELIKELIHOOD_H
#define INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALELIKELIHOOD_H

// The likelihood of an inclined event as a function of its muon scale N19,
// the muon number relative to the muon profile's prediction for a shower of
// 10^19 eV. For station i at (dx, dy) from the core:
//   r_i  = rPerpendicular(dx, dy, theta, phi)
//   R_i  = the EM model's SignalRatio(dx, dy, 0, theta, phi), 0 without one
//   nu_i = the muon profile's NMuon(dx, dy, theta, phi, 1e19 eV)
//   mu_i = N19 nu_i
// ln L(N19) = sum over triggered stations of
//               ln[PoissonConvolvedPDF(S_i / (1 + R_i), theta, r_i, mu_i) / (1 + R_i)]
//           + sum over the others of
//               ln PoissonConvolvedCDF(T / (1 + R_i), theta, r_i, mu_i, below),
// each sum taken in station order, the triggered one first.
//
// r_i, R_i and nu_i do not depend on N19: the constructor asks the models
// once, station by station in order, and LogLikelihood only calls the tank
// response's const operations. So LogLikelihood may be called from several
// threads at once when the tank response allows it (every shipped model
// does), while the muon profile, which caches the last shower, is used only
// by the thread that builds the likelihood.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>
#include <tls/VTankResponse.h>

#include <cstddef>
#include <vector>

namespace tls {

class MuonScaleLikelihood {
 public:
  /// The energy [eV] at which the muon profile gives N19 = 1.
  static constexpr double kReferenceEnergy = 1e19;

  /// What the likelihood needs of one station.
  struct StationTerm {
    double fR = 0;        ///< shower-plane distance r_i [m]
    double fEMRatio = 0;  ///< R_i
    double fNu = 0;       ///< muons expected at N19 = 1
    double fSignal = 0;   ///< S_i [VEM]
    bool fTriggered = false;
    double fOnePlusR = 1;  ///< 1 + R_i
    /// The muonic argument of the station's probability: S_i / (1 + R_i)
    /// when triggered, else T / (1 + R_i) [VEM].
    double fMuonicSignal = 0;
  };

  /// Validates `event` (InclinedEvent::Validate) and asks the models for
  /// each station's terms. `em` may be null (R_i = 0). Throws
  /// std::invalid_argument naming the station when the muon profile gives a
  /// negative or non-finite nu_i, or the EM model a ratio with 1 + R_i not
  /// positive and finite. The tank response must outlive the likelihood.
  MuonScaleLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                      VEMComponent* em);

  /// ln L at `n19` ≥ 0 (−inf where a term's probability underflows to 0, as
  /// at N19 = 0 with a triggered station). Throws std::invalid_argument for
  /// a negative or NaN `n19`.
  double LogLikelihood(double n19) const;

  /// ln L, or −inf as soon as one station's probability is 0 or its
  /// logarithm not a number: the value the fit maximises, for which both
  /// exclude `n19` alike. Stopping there spares the far scan points, where
  /// the folds of the stations that exclude them walk all their steps.
  double LogLikelihoodOrExcluded(double n19) const;

  std::size_t GetNStations() const { return fStations.size(); }
  const std::vector<StationTerm>& GetStationTerms() const { return fStations; }

 private:
  template <bool kStopWhenExcluded>
  double Sum(double n19) const;

  const VTankResponse& fTankResponse;
  double fTheta;
  std::vector<StationTerm> fStations;
};

}  // namespace tls

#endif
