// SPDX-License-Identifier: BSD-3-Clause
#ifndef TLS_VEMCOMPONENT_H
#define TLS_VEMCOMPONENT_H

// Interface of the EM component models: how large the electromagnetic part
// of a station's signal is compared with its muonic part, S_em / S_mu, for a
// station at ground position (x, y) [m] relative to the shower core (x east,
// y north) and a shower of zenith theta and azimuth phi [rad], phi counted
// from x towards y. Framework modules reach the models through the selector
// tls::EMComponent, which picks one by the name of its configuration element.
//
// The physical models clamp the zenith into [GetThetaMin(), GetThetaMax()]
// (a NaN zenith passes unchanged) and project the station into the shower
// plane with the clamped zenith (tls::ProjectToShowerPlane). Models are
// immutable after construction, so one model may be evaluated from several
// threads at once.
//
// The operations are not const-qualified, keeping the interface that the
// framework's modules are written against; no model changes state in them.

namespace tls {

class VEMComponent {
 public:
  virtual ~VEMComponent();

  /// S_em / S_mu, dimensionless, of a station at ground position (`x`, `y`)
  /// [m] for a shower of zenith `theta` and azimuth `phi` [rad]. The third
  /// argument belongs to the calling modules' signature and is read by no
  /// model. Results are returned as the formulas give them: no clamping of
  /// the result, and non-finite values (e.g. a station at the core) pass.
  virtual double SignalRatio(double x, double y, double, double theta, double phi) = 0;
  /// Upper end [rad] of the zenith range the model is valid for.
  virtual double GetThetaMax() = 0;
  /// Lower end [rad] of the zenith range the model is valid for.
  virtual double GetThetaMin() = 0;
};

}  // namespace tls

#endif
