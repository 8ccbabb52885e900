#ifndef INCLINEDSHOWERS_RECONSTRUCTION_JOINTLIKELIHOOD_H
#define INCLINEDSHOWERS_RECONSTRUCTION_JOINTLIKELIHOOD_H

// The likelihood of an inclined event as a function of its core (cx, cy)
// and its muon scale N19 together: MuonScaleLikelihood's three kinds of
// station terms with r_i, R_i and nu_i taken at dx = x_i − cx,
// dy = y_i − cy, so the models are asked again for every core.
//
// The muon profile caches the last shower and serves one thread at a time:
// given a mutex, the likelihood holds it while it asks the profile and the
// EM model, so that fits on several threads may share one profile; the
// folds, the dear part, run outside it.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>
#include <tls/VTankResponse.h>

#include <mutex>

namespace tls {

class JointLikelihood {
 public:
  /// Validates `event` and keeps a copy; the models (and the mutex) must
  /// outlive the likelihood. `em` may be null; `modelLock` may be null when
  /// one thread uses the profile.
  JointLikelihood(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                  VEMComponent* em, std::mutex* modelLock = nullptr);

  /// ln L at the core (`coreX`, `coreY`) [m] and `n19` ≥ 0. Throws
  /// std::invalid_argument for a non-finite core, a negative N19, or a
  /// station whose muon number or EM ratio there no fit can take.
  double LogLikelihood(double coreX, double coreY, double n19) const;

  /// ln L, or −inf where a station's probability is 0 or its terms are not
  /// numbers: the value the fit maximises.
  double LogLikelihoodOrExcluded(double coreX, double coreY, double n19) const;

  /// The fixed-core likelihood at (`coreX`, `coreY`).
  MuonScaleLikelihood AtCore(double coreX, double coreY) const;

  /// Where a fit starts: the event's core when given, else the signal
  /// barycentre (NaN without triggered stations).
  double GetStartX() const { return fStartX; }
  double GetStartY() const { return fStartY; }
  const InclinedEvent& GetEvent() const { return fEvent; }

 private:
  double Evaluate(double coreX, double coreY, double n19, bool strict) const;

  InclinedEvent fEvent;
  const VTankResponse& fTankResponse;
  VMuonProfile& fMuonProfile;
  VEMComponent* fEM;
  std::mutex* fModelLock;
  double fStartX;
  double fStartY;
};

}  // namespace tls

#endif
