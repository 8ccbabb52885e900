// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDSHOWERSIMULATOR_H
#define INCLINEDSHOWERS_RECONSTRUCTION_INCLINEDSHOWERSIMULATOR_H

// Inclined events of a given muon scale N19, drawn from the same models the
// likelihood uses, for closure studies of the muon-scale fit.
//
// The array is a triangular grid of 1500 m spacing with a station at the
// origin, rows along x: station (i, j) stands at i (1500, 0) + j (750,
// 750 √3) m. One event:
//   1. the core, uniform in the grid triangle (0, 0), (1500, 0),
//      (750, 750 √3) m (two uniform numbers, folded into the triangle);
//   2. every station with nu_i N19 ≥ 0.01 takes part, nu_i being the muon
//      profile's NMuon at 1e19 eV, the station's (dx, dy) from the core;
//      stations in row order (j, then i, increasing);
//   3. per station in that order: n_i ~ Poisson(N19 nu_i) (one uniform
//      number, PoissonQuantile); S_mu = 0 for n_i = 0, else the tank
//      response's signal quantile of n_i muons at r_i = rPerpendicular
//      (one more uniform number, SignalQuantile), or what a
//      VStationMuonSignal given instead of the tank response makes of the
//      n_i muons; S_i = (1 + R_i) S_mu with
//      R_i the EM model's SignalRatio (0 without one); triggered when
//      S_i ≥ T. With a saturation level, a station whose S_i reaches it
//      records S_i = that level and saturated; with a dead fraction f, one
//      more uniform number u per station (drawn last, only when f > 0)
//      makes it dead when u < f: listed with active false, no signal and
//      not triggered.
// The core is recorded as the event's truth (fCoreTrueX, fCoreTrueY); the
// event gives no core of its own, so fits start from the data.
// The stations that take part are found shell by shell in shower-plane
// distance (1500 m wide) until a shell beyond 3 km adds none; the muon
// profile falls with distance, so none further out could take part.
//
// Uses the muon profile, which caches the last shower: one simulator per
// thread, and not at the same time as another user of that profile.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/RandomStream.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>
#include <tls/VTankResponse.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace tls {

/// Where the muon signal of a simulated station comes from when it is not
/// the tank response's signal quantile: a detailed tank simulation, say.
class VStationMuonSignal {
 public:
  virtual ~VStationMuonSignal() = default;
  /// The muon signal [VEM] of `muons` ≥ 1 muons crossing the station at
  /// (dx, dy) [m] from the core of a shower of zenith `theta` and azimuth
  /// `phi` [rad], drawn from `random`.
  virtual double Signal(unsigned long muons, double dx, double dy, double theta, double phi, RandomStream& random) = 0;
};

/// The detector effects of a simulation.
struct SimulationOptions {
  /// The signal [VEM] at which a station saturates; +inf: none. At least
  /// the trigger threshold.
  double fSaturation = std::numeric_limits<double>::infinity();
  /// Probability of each station to be dead, in [0, 1).
  double fDeadFraction = 0;
};

class InclinedShowerSimulator {
 public:
  static constexpr double kGridSpacing = 1500;   ///< m
  static constexpr double kMinimumMuons = 0.01;  ///< nu_i N19 a station needs to take part
  /// Beyond this shower-plane distance [m] a profile that still gives
  /// kMinimumMuons is taken to be broken (std::runtime_error).
  static constexpr double kMaximumDistance = 200e3;

  /// The models must outlive the simulator; `em` may be null (no EM signal).
  InclinedShowerSimulator(const VTankResponse& tankResponse, VMuonProfile& muonProfile, VEMComponent* em,
                          const SimulationOptions& options = {});
  /// The muon signals from `muonSignal` instead of a tank response.
  InclinedShowerSimulator(VStationMuonSignal& muonSignal, VMuonProfile& muonProfile, VEMComponent* em,
                          const SimulationOptions& options = {});

  /// One event of zenith `theta` [rad] in [0, 90°), azimuth `phi` [rad],
  /// muon scale `n19` > 0 and trigger threshold `threshold` [VEM] > 0,
  /// drawn from `random`. Throws std::invalid_argument for arguments out of
  /// range (also a saturation level below `threshold`), std::runtime_error when the stations with enough muons reach
  /// beyond kMaximumDistance or, near 90°, beyond a few million grid
  /// stations of ground.
  InclinedEvent Simulate(double theta, double phi, double n19, double threshold, RandomStream& random);

  /// `events` events from one stream started at `seed`: event k is the
  /// same whatever the number of events after it.
  std::vector<InclinedEvent> Simulate(double theta, double phi, double n19, double threshold, std::size_t events,
                                      std::uint64_t seed);

 private:
  struct Candidate {
    long fI;
    long fJ;
    double fNu;
  };
  /// The stations of the event around the core, in row order.
  std::vector<Candidate> FindStations(double coreX, double coreY, double theta, double phi, double n19);

  // One of the two is set.
  const VTankResponse* fTankResponse = nullptr;
  VStationMuonSignal* fMuonSignal = nullptr;
  VMuonProfile& fMuonProfile;
  VEMComponent* fEM;
  SimulationOptions fOptions;
};

}  // namespace tls

#endif
