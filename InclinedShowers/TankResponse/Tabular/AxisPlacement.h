// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_AXISPLACEMENT_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_AXISPLACEMENT_H

// Where a coordinate falls on one axis of the tabular model's node grid.
// Internal to the model (not installed); its benchmark places points with
// the same function.

#include <cmath>
#include <cstddef>

namespace TabularTankResponseNS {

/// Places x on an axis of n nodes spanning [x0, x0 + dx]: lower node i and
/// fraction z ∈ [0, 1) towards i + 1; outside the axis, clamped to its edge
/// (i = 0 or n - 1, z = 0). A NaN x gives i = 0 and z = NaN.
inline void
Trafo(std::size_t& i, double& z, const double x, const std::size_t n, const double x0, const double dx)
{
  if (std::isnan(x)) {
    i = 0;
    z = x;
  } else if (x <= x0) {
    i = 0;
    z = 0;
  } else if (x >= x0 + dx) {
    i = n - 1;
    z = 0;
  } else {
    const double t = (x - x0) / dx * (n - 1);
    i = static_cast<std::size_t>(t);
    z = t - i;
  }
}

}  // namespace TabularTankResponseNS

#endif
