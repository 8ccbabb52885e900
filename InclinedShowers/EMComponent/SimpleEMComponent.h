// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_EMCOMPONENT_SIMPLEEMCOMPONENT_H
#define INCLINEDSHOWERS_EMCOMPONENT_SIMPLEEMCOMPONENT_H

// The lightest EM component model: one closed formula in the shower-plane
// distance r of the station and the shower zenith, with no configuration
// and no azimuthal dependence beyond the projection. Chosen by
// tls::EMComponent under "SimpleEMComponent"; the element has no children.
//
// With t the clamped zenith in degrees and r capped at 4000 m:
//   B  = p0 + p1 t + p2 t² + p3 t³,   C = 3.17347 B + 0.204301,
//   Rp = exp(q0 + q1 t) + q2 + q3 t + q4 t²,
//   S_em / S_mu = C + Rp / r − B log10(r).

#include <tls/VEMComponent.h>
#include <utl/Branch.h>

namespace tls {

class SimpleEMComponent : public VEMComponent {
 public:
  /// Reads nothing from `branch` and logs nothing.
  explicit SimpleEMComponent(utl::Branch branch);
  ~SimpleEMComponent() override = default;

  /// S_em / S_mu of the station at ground position (`x`, `y`) [m] for a
  /// shower of zenith `theta` and azimuth `phi` [rad]. The zenith is clamped
  /// into [60°, 89°]; shower-plane distances beyond 4000 m count as 4000 m,
  /// and there is no lower limit: at the core (r = 0) the result is not
  /// finite. The result is returned as the formula gives it, unclamped.
  double SignalRatio(double x, double y, double, double theta, double phi) override;
  /// 89° = 1.5533430342749532 rad.
  double GetThetaMax() override;
  /// 60° = 1.0471975511965976 rad.
  double GetThetaMin() override;
};

}  // namespace tls

#endif
