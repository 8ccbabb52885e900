// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_SPLINE_INTERPOLATOR2D_H
#define UTL_SPLINE_INTERPOLATOR2D_H

// One function of two variables sampled on an nx × ny grid of evenly spaced
// nodes (the first at the start, the last at the end of each range),
// interpolated by a tensor-product cubic spline. Node values are reproduced
// exactly; with natural boundary conditions the second derivative across
// each edge is zero and beyond the ranges the spline continues linearly.
// The single-component case of VectorInterpolator2D, with the same numbers.

#include <utl/Spline/VectorInterpolator2D.h>

#include <boost/multi_array.hpp>

namespace utl {
namespace Spline {

class Interpolator2D {
 public:
  /// `values[i][j]` is the value at node (x_i, y_j), x_0 = xMin,
  /// x_{nx−1} = xMax, likewise in y (any index bases). Throws
  /// std::invalid_argument for an empty range, fewer than 2 nodes on an axis
  /// or a value that is not finite.
  Interpolator2D(double xMin, double xMax, double yMin, double yMax,
                 const boost::const_multi_array_ref<double, 2>& values, EBoundaryCondition xBoundary = eNatural,
                 EBoundaryCondition yBoundary = eNatural);

  /// The spline at (x, y); NaN for a NaN coordinate.
  double operator()(const double x, const double y) const { return fSpline.EvaluateComponent(0, x, y); }
  double Evaluate(const double x, const double y) const { return fSpline.EvaluateComponent(0, x, y); }

  const UniformAxis& GetXAxis() const { return fSpline.GetXAxis(); }
  const UniformAxis& GetYAxis() const { return fSpline.GetYAxis(); }

 private:
  VectorInterpolator2D fSpline;
};

}  // namespace Spline
}  // namespace utl

#endif
