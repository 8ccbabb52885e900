// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_GRIDLOOKUP_H
#define TANKRESPONSE_GRIDLOOKUP_H

// Where a point lies on the simulator's energy and zenith grids
// (TankResponse/Constants.h): the cell of an axis, found through buckets,
// the four records around a cell, the zenith nodes in radians and the track
// variable at them. Shared by the grid lookup (TankResponse::GetBin, which
// also finds the nearest node) and the sampler (TankResponse::GetPe), which
// runs it on every sample: inline, so that both keep their calls. Internal
// to the simulator (not installed).

#include <TankResponse/Constants.h>
#include <utl/Units.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace TabulatedTankSimulatorNS {
namespace GridLookup {

template <std::size_t N>
constexpr std::array<double, N>
ToRadians(const double (&degrees)[N])
{
  std::array<double, N> radians{};
  for (std::size_t i = 0; i < N; ++i)
    radians[i] = degrees[i] * utl::kPi / 180;
  return radians;
}

/// The zenith nodes of Constants.h in radians.
inline constexpr std::array<double, nTo_Muon> kThetaMuonRad = ToRadians(Theta_Muon);
inline constexpr std::array<double, nTo_Electron> kThetaElectronRad = ToRadians(Theta_Electron);
inline constexpr std::array<double, nTo_Gamma> kThetaGammaRad = ToRadians(Theta_Gamma);

/// Number of nodes at or below x: for sorted nodes the index of the first
/// node above x. Counting without branches beats a search on a few dozen
/// nodes, whose branches a random point would mispredict.
inline int
NodesNotAbove(const double* nodes, const int n, const double x)
{
  int count = 0;
  for (int k = 0; k < n; ++k)
    count += nodes[k] <= x;
  return count;
}

/// Cell of a sorted axis: the k with nodes[k] <= x < nodes[k+1]; the edge
/// cell outside (the first one for NaN), with `outside` set.
inline int
CellOf(const double* nodes, const int n, const double x, bool& outside)
{
  if (x < nodes[0]) {
    outside = true;
    return 0;
  }
  if (x >= nodes[n - 1]) {
    outside = true;
    return n - 2;
  }
  if (std::isnan(x)) {
    outside = true;
    return 0;
  }
  return NodesNotAbove(nodes, n, x) - 1;
}

/// The cell of a sorted axis as CellOf finds it, through equal buckets over
/// the axis, each narrower than any cell: a bucket holds the cell of its
/// lower edge, and a step along the nodes settles where x lies exactly.
class AxisCells {
 public:
  AxisCells(const double* nodes, const int n) : fNodes(nodes), fN(n), fScale(kBuckets / (nodes[n - 1] - nodes[0]))
  {
    bool outside = false;
    for (int b = 0; b < kBuckets; ++b)
      fFirst[static_cast<std::size_t>(b)] =
          static_cast<unsigned char>(CellOf(nodes, n, nodes[0] + b / fScale, outside));
  }

  int Cell(const double x, bool& outside) const
  {
    if (!(x >= fNodes[0] && x < fNodes[fN - 1]))
      return CellOf(fNodes, fN, x, outside);
    const int bucket = std::min(kBuckets - 1, static_cast<int>((x - fNodes[0]) * fScale));
    int cell = fFirst[static_cast<std::size_t>(bucket)];
    while (fNodes[cell + 1] <= x)
      ++cell;
    while (fNodes[cell] > x)
      --cell;
    return cell;
  }

 private:
  static constexpr int kBuckets = 256;
  const double* fNodes;
  int fN;
  double fScale;
  std::array<unsigned char, kBuckets> fFirst{};
};

/// The zenith (radians) and energy axes of the three particles, by code.
struct GridCells {
  AxisCells fZenith[3];
  AxisCells fEnergy[3];
};

inline const GridCells&
CellsOf()
{
  static const GridCells cells = {
      {{kThetaMuonRad.data(), nTo_Muon}, {kThetaElectronRad.data(), nTo_Electron}, {kThetaGammaRad.data(), nTo_Gamma}},
      {{lKE_Muon, nKE_Muon}, {lKE_Electron, nKE_Electron}, {lKE_Gamma, nKE_Gamma}}};
  return cells;
}

/// The variable the sampler interpolates along in zenith: the relative
/// track length 1 / (cos θ + 0.42 sin θ).
inline double
TrackVariable(const double theta)
{
  return 1 / (std::cos(theta) + 0.42 * std::sin(theta));
}

// The track variable at the zenith nodes, computed once (the same numbers
// as from a record's `theta`, which holds the same node in radians).
template <std::size_t N>
std::array<double, N>
NodeTracks(const std::array<double, N>& radians)
{
  std::array<double, N> tracks{};
  for (std::size_t i = 0; i < N; ++i)
    tracks[i] = TrackVariable(radians[i]);
  return tracks;
}

/// The track variable at the zenith nodes of a particle code.
inline const double*
TracksOf(const int itype)
{
  static const std::array<double, nTo_Muon> muon = NodeTracks(kThetaMuonRad);
  static const std::array<double, nTo_Electron> electron = NodeTracks(kThetaElectronRad);
  static const std::array<double, nTo_Gamma> gamma = NodeTracks(kThetaGammaRad);
  return itype == kMuon ? muon.data() : (itype == kElectron ? electron.data() : gamma.data());
}

/// Table indices of the four records around cell (ix, iy) of a grid with
/// `nx` zenith nodes, `factor` records per node: lower and upper energy at
/// the lower zenith, then at the upper zenith.
inline void
FillCorners(const int nx, const int ix, const int iy, const int factor, int* ibins)
{
  ibins[0] = factor * (iy * nx + ix);
  ibins[1] = factor * ((iy + 1) * nx + ix);
  ibins[2] = factor * (iy * nx + ix + 1);
  ibins[3] = factor * ((iy + 1) * nx + ix + 1);
}

}  // namespace GridLookup
}  // namespace TabulatedTankSimulatorNS

#endif
