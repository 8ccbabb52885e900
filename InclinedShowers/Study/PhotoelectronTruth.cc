// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Study/PhotoelectronTruth.h>

#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <TankResponse/Constants.h>
#include <utl/Units.h>

#include <cstring>

namespace tls {

// Sums the photoelectrons of the muons one by one and converts the total to VEM at the end. Each
// muon takes one uniform number, so a call advances `random` by exactly `muons` draws, and
// changing that shifts all later samples of the stream.
double
PhotoelectronTruth::Signal(const unsigned long muons, const double dx, const double dy, const double theta,
                           const double phi, RandomStream& random)
{
  const double energy = MuonScaleLikelihood::kReferenceEnergy;
  // Asked once for the station: all its muons share the profile's values.
  const double kineticEnergy = fMuonProfile.EnergyMuon(dx, dy, theta, phi, energy) / utl::GeV;
  const double muonZenith = fMuonProfile.ThetaMuon(dx, dy, theta, phi, energy);
  double pe = 0;
  for (unsigned long j = 0; j < muons; ++j) {
    bool decayed = false;
    bool outside = false;
    pe += fSimulator.GetPe(kineticEnergy, muonZenith, TabulatedTankSimulatorNS::kMuon, random.Uniform(), decayed,
                           outside);
  }
  return TabulatedTankSimulatorNS::TankResponse::VEMperPE * pe;
}

namespace {

// Every step can be undone modulo 2^64, so different inputs never give the same output.
std::uint64_t
SplitMix64(std::uint64_t x)
{
  x += 0x9e3779b97f4a7c15;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9;
  x = (x ^ (x >> 27)) * 0x94d049bb133111eb;
  return x ^ (x >> 31);
}

// Copies the bit pattern, where a cast would round to an integer and merge nearby angles or
// scales.
std::uint64_t
Bits(const double x)
{
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace

// Mixing between the inputs makes their order count, so swapping theta and n19 gives another seed.
// With the other three fixed, different k always give different seeds.
std::uint64_t
StudyEventSeed(const std::uint64_t seed, const double theta, const double n19, const std::uint64_t k)
{
  std::uint64_t h = SplitMix64(seed);
  h = SplitMix64(h ^ Bits(theta));
  h = SplitMix64(h ^ Bits(n19));
  return SplitMix64(h ^ k);
}

}  // namespace tls
