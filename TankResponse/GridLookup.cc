// SPDX-License-Identifier: BSD-3-Clause
// The grid lookup of the tabulated tank simulator: the cell, the four
// records around it and the nearest node of a point (TankResponse::GetBin).

#include <TankResponse/GridLookup.h>
#include <TankResponse/TankResponse.h>

#include <utl/Units.h>

#include <cmath>

namespace TabulatedTankSimulatorNS {

namespace {

constexpr double kNoNode = 1e10;

// Nearest node, the lower one on ties, -1 when none is closer than 1e10.
// The rounded distance |x - node| never increases towards x and never
// decreases away from it, so the nearest node is next to the cell of x;
// the walk to the left settles ties the way a scan from node 0 would.
int
NearestOf(const double* nodes, const int n, const double x)
{
  const int above = GridLookup::NodesNotAbove(nodes, n, x);
  const auto distance = [&](const int k) { return std::fabs(x - nodes[k]); };
  int best = (above == n || (above > 0 && distance(above - 1) <= distance(above))) ? above - 1 : above;
  while (best > 0 && distance(best - 1) == distance(best))
    --best;
  return distance(best) < kNoNode ? best : -1;
}

}  // namespace

int
TankResponse::GetBin(const double lke, const double to, const int itype, int* ibins, bool& flag) const
{
  const Grid grid = GetGrid(itype, "GetBin");
  const int nx = grid.fNx;
  flag = false;
  const int ix = GridLookup::CellsOf().fZenith[itype].Cell(to, flag);
  const int iy = GridLookup::CellsOf().fEnergy[itype].Cell(lke, flag);
  const int factor = itype == kMuon ? 2 : 1;
  GridLookup::FillCorners(nx, ix, iy, factor, ibins);
  // The nearest zenith node is chosen in degrees, the cell in radians.
  const int column = NearestOf(grid.fTheta, nx, to * 180 / utl::kPi);
  const int row = NearestOf(grid.fLke, grid.fNy, lke);
  if (column < 0 || row < 0)
    return -1;
  return factor * (row * nx + column);
}

}  // namespace TabulatedTankSimulatorNS
