// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_VMUONPROFILE_H
#define TLS_VMUONPROFILE_H

// Interface of the muon profile models: the muons of an inclined shower at a
// station on the ground. A station is its ground position (xpos, ypos) [m]
// relative to the shower core (x east, y north); a shower has zenith theta
// [rad], azimuth phi [rad] counted from x towards y, and energy [eV].
//
// Models keep the last shower they were asked about and rebuild that cache
// when the shower changes, so the queries are not const and one model must
// be used by one thread at a time. tls::MuonProfile chooses and owns a model.

namespace tls {

class VMuonProfile {
 public:
  virtual ~VMuonProfile() = default;

  /// Expected number of muons crossing the station's tank.
  virtual double NMuon(double xpos, double ypos, double theta, double phi, double energy) = 0;
  /// Zenith angle [rad] of those muons.
  virtual double ThetaMuon(double xpos, double ypos, double theta, double phi, double energy) = 0;
  /// Energy [eV] of those muons.
  virtual double EnergyMuon(double xpos, double ypos, double theta, double phi, double energy) = 0;

  /// Zenith range [rad] of the model; the queries clamp the zenith into it.
  virtual double GetThetaMax() = 0;
  virtual double GetThetaMin() = 0;
};

}  // namespace tls

#endif
