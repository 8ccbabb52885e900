// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/Interpolator2D.h>

namespace utl {
namespace Spline {

namespace {

// Adapts a two-dimensional grid to VectorInterpolator2D by copying it into an array whose first
// extent is 1, so that the samples become component 0.
boost::multi_array<double, 3>
AsOneComponent(const boost::const_multi_array_ref<double, 2>& values)
{
  const std::size_t nx = values.shape()[0];
  const std::size_t ny = values.shape()[1];
  // The bases are added only on the reading side, since the copy counts from 0: with bases (1, 1),
  // values[1][1] goes to one[0][0][0].
  const auto* const base = values.index_bases();
  boost::multi_array<double, 3> one(boost::extents[1][nx][ny]);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      one[0][long(i)][long(j)] = values[base[0] + long(i)][base[1] + long(j)];
  return one;
}

}  // namespace

Interpolator2D::Interpolator2D(const double xMin, const double xMax, const double yMin, const double yMax,
                               const boost::const_multi_array_ref<double, 2>& values,
                               const EBoundaryCondition xBoundary, const EBoundaryCondition yBoundary) :
  fSpline(xMin, xMax, yMin, yMax, AsOneComponent(values), xBoundary, yBoundary)
{}

}  // namespace Spline
}  // namespace utl
