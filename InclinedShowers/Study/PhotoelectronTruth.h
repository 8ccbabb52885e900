// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_STUDY_PHOTOELECTRONTRUTH_H
#define INCLINEDSHOWERS_STUDY_PHOTOELECTRONTRUTH_H

// The truth of a systematic study of the tank response models: station
// muon signals made of photoelectrons from the tabulated tank simulator
// rather than from a tank response model. For a station crossed by n
// muons, each muon j has the kinetic energy E = the muon profile's
// EnergyMuon at the station (at the reference energy 1e19 eV, in GeV) and
// the zenith θ_μ = its ThetaMuon; its photoelectrons are
// GetPe(E, θ_μ, muon, u_j) with u_j the next uniform number of the event's
// stream (the simulator decides from u_j whether the muon decays);
// S_mu = VEMperPE Σ_j pe_j.
//
// Uses the muon profile and the simulator from the calling thread only.

#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/RandomStream.h>
#include <TankResponse/TankResponse.h>
#include <tls/VMuonProfile.h>

#include <cstdint>

namespace tls {

class PhotoelectronTruth final : public VStationMuonSignal {
 public:
  /// Both must outlive the object.
  PhotoelectronTruth(const TabulatedTankSimulatorNS::TankResponse& simulator, VMuonProfile& muonProfile) :
    fSimulator(simulator), fMuonProfile(muonProfile)
  {}

  double Signal(unsigned long muons, double dx, double dy, double theta, double phi, RandomStream& random) override;

 private:
  const TabulatedTankSimulatorNS::TankResponse& fSimulator;
  VMuonProfile& fMuonProfile;
};

/// The seed of event k of the study point (theta [rad], n19) in a study of
/// seed `seed`: a SplitMix64 chain over the seed, the bits of the two
/// numbers and k. So an event depends on nothing else (not on the other
/// points of the grid, the chunk it is simulated in, or who simulates it).
std::uint64_t StudyEventSeed(std::uint64_t seed, double theta, double n19, std::uint64_t k);

}  // namespace tls

#endif
