#ifndef INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDEVENT_H
#define INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDEVENT_H

// What the array saw of one inclined shower: its direction, where a fit of
// its core starts (when known), the trigger threshold, and each station's
// ground position, signal and flags. Positions are in the site frame
// (x east, y north) [m], angles [rad], signals [VEM]. The input of
// MuonScaleLikelihood and JointLikelihood, the output of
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
  /// The signal is a lower limit (the read-out saturated); only for a
  /// triggered station.
  bool fSaturated = false;
  /// False for a dead station: listed, but it adds nothing to a likelihood.
  bool fActive = true;
};

struct InclinedEvent {
  double fTheta = 0;  ///< zenith [rad]
  double fPhi = 0;    ///< azimuth [rad], from x towards y
  /// Core on the ground [m]: the one a fixed-core fit takes and where a fit
  /// of the core starts. NaN (both) when not given: fits then take the
  /// signal-weighted barycentre of the triggered stations (a fixed-core fit
  /// of a simulated event takes its true core).
  double fCoreX = std::numeric_limits<double>::quiet_NaN();
  double fCoreY = std::numeric_limits<double>::quiet_NaN();
  double fThreshold = 3;  ///< trigger threshold [VEM]
  /// The muon scale the event was simulated with; NaN for measured events.
  double fN19True = std::numeric_limits<double>::quiet_NaN();
  /// The core the event was simulated with [m]; NaN for measured events.
  double fCoreTrueX = std::numeric_limits<double>::quiet_NaN();
  double fCoreTrueY = std::numeric_limits<double>::quiet_NaN();
  std::vector<InclinedStation> fStations;

  bool HasCore() const { return fCoreX == fCoreX; }
  bool HasTrueCore() const { return fCoreTrueX == fCoreTrueX; }

  /// Throws std::invalid_argument naming the first value that no fit can
  /// take: a zenith outside [0, 90°), a non-finite azimuth, a core (given
  /// or true) with one coordinate NaN and not the other or with an
  /// infinite one, a threshold that is not positive and finite, a
  /// non-finite station position, a triggered station whose signal is
  /// negative or not finite, or a saturated station that is not triggered.
  void Validate() const;
};

/// Σ S_i (x_i, y_i) / Σ S_i over the active, triggered stations: where a
/// fit of the core starts when the event gives none. NaN without such a
/// station or without signal in them.
void SignalBarycentre(const InclinedEvent& event, double& x, double& y);

/// Active triggered stations (saturated or not).
std::size_t CountTriggered(const InclinedEvent& event);

}  // namespace tls

#endif
