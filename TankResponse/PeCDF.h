// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_PECDF_H
#define TANKRESPONSE_PECDF_H

/// One tabulated photoelectron distribution of the tabulated tank simulator:
/// one particle code, one energy node, one zenith node and, for muons, one
/// decay branch. Built from a Geant4 result file (TankResponse::ReadG4File,
/// TankResponse::SetUpCDFs) or read from a table file
/// (TankResponse::ReadCDFFile). A plain value: copies copy both vectors.
///
/// A finished record's `cdf` starts with the 10 low points (counts 0 to 9,
/// cumulative among the entries below 10 photoelectrons, all 0 when there
/// are none), followed by the high points (cumulative among the entries with
/// 10 or more), with increasing counts and fractions, the last fraction 1.

#include <utility>
#include <vector>

namespace TabulatedTankSimulatorNS {

class PeCDF {
 public:
  int itype = 0;          ///< particle code: 0 muon, 1 electron, 2 photon
  int decayFlag = 0;      ///< muons: 1 for the record of decaying muons, else 0
  double lke = 0;         ///< energy node, log10(kinetic energy / GeV)
  double theta = 0;       ///< zenith node [rad]
  double theta_deg = 0;   ///< zenith node [deg]
  double mean = 0;        ///< mean photoelectron number (running sum while reading)
  double rms = 0;         ///< spread, sqrt(population variance * (n-1)/n) (running sum of squares while reading)
  double median = 0;      ///< first count >= 10 where the fraction of all entries passes 0.5, else 0
  int nentries = 0;       ///< number of simulated particles
  int nentriesCut = 0;    ///< entries with fewer than 10 photoelectrons
  double probCut = 0;     ///< nentriesCut / nentries
  double dprobCut = 0;    ///< statistical error of probCut
  double probDecay = 0;   ///< muons: probability that a muon of this node decays
  double dprobDecay = 0;  ///< its statistical error
  std::vector<std::pair<int, double>> prob;  ///< work histogram (count, entries); empty when finished
  std::vector<std::pair<int, double>> cdf;   ///< (count, cumulative probability) points
};

/// Orders histogram entries by photoelectron count: true when `a` has the
/// smaller count.
inline bool
peordering(const std::pair<int, double>& a, const std::pair<int, double>& b)
{
  return a.first < b.first;
}

}  // namespace TabulatedTankSimulatorNS

#endif
