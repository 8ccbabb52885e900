// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_EMCOMPONENT_ZEROEMCOMPONENT_H
#define INCLINEDSHOWERS_EMCOMPONENT_ZEROEMCOMPONENT_H

// The dummy EM component model for cross-checks: no electromagnetic signal
// anywhere. Chosen by tls::EMComponent under "ZeroEMComponent"; the element
// has no children.

#include <tls/VEMComponent.h>
#include <utl/Branch.h>

namespace tls {

class ZeroEMComponent : public VEMComponent {
 public:
  /// Reads nothing from `branch`; logs an info remark that this is the dummy.
  explicit ZeroEMComponent(utl::Branch branch);
  ~ZeroEMComponent() override = default;

  /// Exactly 0 for every input, NaN and zeniths outside the range included.
  double SignalRatio(double x, double y, double, double theta, double phi) override;
  /// 89° = 1.5533430342749532 rad.
  double GetThetaMax() override;
  /// 60° = 1.0471975511965976 rad.
  double GetThetaMin() override;
};

}  // namespace tls

#endif
