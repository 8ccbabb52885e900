// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDEVENT_H
#define INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDEVENT_H

// What the array saw of one inclined shower: its direction and core, the
// trigger threshold, and each station's ground position, signal and trigger
// flag. Positions are in the site frame (x east, y north) [m], angles [rad],
// signals [VEM]. The input of MuonScaleLikelihood, the output of
// InclinedShowerSimulator.

#include <cstddef>
#include <limits>
#include <vector>

namespace tls {

struct InclinedStation {
  double fX = 0;  ///< ground position [m]
  double fY = 0;
  double fSignal = 0;       ///< total signal [VEM]
  bool fTriggered = false;  ///< the signal passed the threshold; decides which term the station adds
};

struct InclinedEvent {
  double fTheta = 0;  ///< zenith [rad]
  double fPhi = 0;    ///< azimuth [rad], from x towards y
  double fCoreX = 0;  ///< core on the ground [m]
  double fCoreY = 0;
  double fThreshold = 3;  ///< trigger threshold [VEM]
  /// The muon scale the event was simulated with; NaN for measured events.
  double fN19True = std::numeric_limits<double>::quiet_NaN();
  std::vector<InclinedStation> fStations;

  /// Throws std::invalid_argument naming the first value that no fit can
  /// take: a zenith outside [0, 90°), a non-finite azimuth or core, a
  /// threshold that is not positive and finite, a non-finite station
  /// position, or a triggered station whose signal is negative or not finite.
  void Validate() const;
};

}  // namespace tls

#endif
