#ifndef INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALELIKELIHOOD_H
#define INCLINEDSHOWERS_RECONSTRUCTION_MUONSCALELIKELIHOOD_H

// The likelihood of an inclined event as a function of its muon scale N19,
// the muon number relative to the muon profile's prediction for a shower of
// 10^19 eV, for a core held fixed. For station i at (dx, dy) from the core:
//   r_i  = rPerpendicular(dx, dy, theta, phi)
//   R_i  = the EM model's SignalRatio(dx, dy, 0, theta, phi), 0 without one
//   nu_i = the muon profile's NMuon(dx, dy, theta, phi, 1e19 eV)
//   mu_i = N19 nu_i
// ln L(N19) = sum over triggered, unsaturated stations of
//               ln[PoissonConvolvedPDF(S_i / (1 + R_i), theta, r_i, mu_i) / (1 + R_i)]
//           + sum over saturated stations of
//               ln PoissonConvolvedCDF(S_i / (1 + R_i), theta, r_i, mu_i, above)
//           + sum over the untriggered ones of
//               ln PoissonConvolvedCDF(T / (1 + R_i), theta, r_i, mu_i, below),
// each sum taken in station order, the three added in that order. Dead
// stations (not active) add nothing.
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

  /// The three kinds of terms a station adds.
  enum ETerm { eSignal, eSaturated, eSilent };

  /// What the likelihood needs of one active station.
  struct StationTerm {
    double fR = 0;        ///< shower-plane distance r_i [m]
    double fEMRatio = 0;  ///< R_i
    double fNu = 0;       ///< muons expected at N19 = 1
    double fSignal = 0;   ///< S_i [VEM]
    bool fTriggered = false;
    ETerm fTerm = eSilent;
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
  /// The core is the event's; without one (NaN), the true core of a
  /// simulated event, else the signal barycentre (SignalBarycentre).
  MuonScaleLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                      VEMComponent* em);

  /// The same at the core (`coreX`, `coreY`) [m].
  MuonScaleLikelihood(const InclinedEvent& event, double coreX, double coreY, const VTankResponse& tankResponse,
                      VMuonProfile& muonProfile, VEMComponent* em);

  /// The terms of the active stations of `event` (validated already) for
  /// the core (`coreX`, `coreY`), in station order. A station whose muon
  /// number or EM ratio no fit can take throws std::invalid_argument
  /// naming it when `strict`, else makes the result false (the core is
  /// excluded) with `terms` incomplete.
  static bool StationTerms(const InclinedEvent& event, double coreX, double coreY, VMuonProfile& muonProfile,
                           VEMComponent* em, bool strict, std::vector<StationTerm>& terms);

  /// ln L of `terms` at `n19` ≥ 0; with `stopWhenExcluded`, −inf as soon as
  /// one station's probability is 0 or its logarithm not a number.
  static double Sum(const std::vector<StationTerm>& terms, const VTankResponse& tankResponse, double theta, double n19,
                    bool stopWhenExcluded);

  /// The core the likelihood was built for [m].
  double GetCoreX() const { return fCoreX; }
  double GetCoreY() const { return fCoreY; }
  double GetTheta() const { return fTheta; }
  const VTankResponse& GetTankResponse() const { return fTankResponse; }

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
  const VTankResponse& fTankResponse;
  double fTheta;
  double fCoreX;
  double fCoreY;
  std::vector<StationTerm> fStations;
};

}  // namespace tls

#endif
