// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_SPLINE_VECTORINTERPOLATOR2D_H
#define UTL_SPLINE_VECTORINTERPOLATOR2D_H

// Many functions of two variables sampled on one grid (for example a whole
// histogram per grid node), each interpolated by its own tensor-product
// cubic spline. The grid has nx × ny evenly spaced nodes, the first at the
// start and the last at the end of each range. Node values are reproduced
// exactly; with natural boundary conditions the second derivative across
// each edge is zero and beyond the ranges every spline continues linearly.
//
// The spline coefficients are computed once, at construction, or (with
// eOnFirstUse) for each component when it is first evaluated, for callers
// that read a few of many components; either way the same numbers, and one
// object may be evaluated from several threads. A caller that holds the
// node values in another layout can instead hand over a function that
// gives one component's values when it is first evaluated, so that no
// copy of all of them is made.

#include <utl/Spline/UniformAxis.h>

#include <boost/multi_array.hpp>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace utl {
namespace Spline {

class VectorInterpolator2D {
 public:
  /// `values[k][i][j]` is component k at node (x_i, y_j), with x_0 = xMin,
  /// x_{nx−1} = xMax and likewise in y (any index bases). Throws
  /// std::invalid_argument for an empty range, fewer than 2 nodes on an
  /// axis, no components or a value that is not finite.
  enum ECoefficients { eAtConstruction, eOnFirstUse };

  VectorInterpolator2D(double xMin, double xMax, double yMin, double yMax,
                       const boost::const_multi_array_ref<double, 3>& values, EBoundaryCondition xBoundary = eNatural,
                       EBoundaryCondition yBoundary = eNatural, ECoefficients when = eAtConstruction);

  /// Writes the node values of `component` into `values[i·ny + j]`.
  using NodeValues = std::function<void(std::size_t component, double* values)>;
  /// `nComponents` components on nx × ny nodes whose values `nodeValues`
  /// gives, asked once per component, when it is first evaluated (from one
  /// thread at a time), so it must stay valid as long as this object. Node
  /// values that are not finite throw std::invalid_argument then, from the
  /// evaluation; the other arguments are checked here.
  VectorInterpolator2D(double xMin, double xMax, std::size_t nx, double yMin, double yMax, std::size_t ny,
                       std::size_t nComponents, NodeValues nodeValues, EBoundaryCondition xBoundary = eNatural,
                       EBoundaryCondition yBoundary = eNatural);
  VectorInterpolator2D(VectorInterpolator2D&& other) noexcept;
  ~VectorInterpolator2D();

  std::size_t GetNComponents() const { return fNComponents; }
  const UniformAxis& GetXAxis() const { return fX; }
  const UniformAxis& GetYAxis() const { return fY; }

  /// Every component at (x, y), written to `values` (resized to
  /// GetNComponents(); no allocation once it has that capacity).
  void Evaluate(double x, double y, std::vector<double>& values) const;
  /// Every component at (x, y) into `values[0 … GetNComponents() − 1]`.
  void Evaluate(double x, double y, double* values) const;
  std::vector<double> operator()(double x, double y) const;

  /// Component `component` alone at (x, y): the same number Evaluate gives
  /// for it, at the cost of one component. Throws std::out_of_range for a
  /// component ≥ GetNComponents().
  double EvaluateComponent(std::size_t component, double x, double y) const;

 private:
  // Per component and node, in this order: value, ∂²/∂x², ∂²/∂y² and
  // ∂⁴/∂x²∂y², the derivatives scaled by step²/6 per axis.
  static constexpr std::size_t kCoefficients = 4;

  double Combine(std::size_t component, const UniformAxis::Weights& wx, const UniformAxis::Weights& wy) const;
  // The coefficients of `component` from its node values `f`.
  void ComputeCoefficients(const double* f, double* coefficients) const;
  void StartOnFirstUse();
  // Makes the coefficients of `component` readable.
  void Require(std::size_t component) const
  {
    if (fReady && !fReady[component].load(std::memory_order_acquire))
      ComputeOnFirstUse(component);
  }
  void ComputeOnFirstUse(std::size_t component) const;
  struct FreeValues {
    void operator()(double* values) const noexcept;
  };
  static std::unique_ptr<double[], FreeValues> AllocateValues(std::size_t n);

  UniformAxis fX;
  UniformAxis fY;
  std::size_t fNComponents;
  std::vector<double> fKx;  // the axes' second-derivative operators
  std::vector<double> fKy;
  // [component][ix][iy][kCoefficients]; with eOnFirstUse left unwritten
  // (and its pages untouched) until the component is first evaluated.
  std::unique_ptr<double[]> fCoefficients;
  // eOnFirstUse only: the node values [component][ix][iy] or the function
  // that gives them, whether each component's coefficients are there, and
  // the lock of their computation.
  std::unique_ptr<double[], FreeValues> fValues;
  NodeValues fNodeValues;
  std::unique_ptr<std::atomic<bool>[]> fReady;
  std::unique_ptr<std::mutex> fMutex;
};

}  // namespace Spline
}  // namespace utl

#endif
