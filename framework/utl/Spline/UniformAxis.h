// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_SPLINE_UNIFORMAXIS_H
#define UTL_SPLINE_UNIFORMAXIS_H

// One axis of a spline grid: n evenly spaced nodes, the first at the start
// and the last at the end of [min, max]. It knows the linear map from node
// values to the natural cubic spline's second derivatives at the nodes and
// the weights with which a point combines the nodes of its cell; the 2-D
// interpolators take the tensor product of two axes.

#include <cstddef>
#include <vector>

namespace utl {
namespace Spline {

/// How the spline ends at the first and last node. Natural: zero second
/// derivative there, and a straight continuation beyond the range.
enum EBoundaryCondition { eNatural };

class UniformAxis {
 public:
  /// Weights of a point in cell [node fCell, node fCell + 1]: the spline is
  /// fA·v₀ + fB·v₁ + fC·m₀ + fD·m₁ with v the node values and m the scaled
  /// second derivatives of SecondDerivativeOperator().
  struct Weights {
    std::size_t fCell;
    double fA;
    double fB;
    double fC;
    double fD;
  };

  /// Throws std::invalid_argument unless min < max (both finite), n ≥ 2 and
  /// the boundary condition is known.
  UniformAxis(double min, double max, std::size_t n, EBoundaryCondition boundary);

  double GetMin() const { return fMin; }
  double GetMax() const { return fMax; }
  std::size_t GetNNodes() const { return fNNodes; }
  /// Distance of neighbouring nodes.
  double GetStep() const { return fStep; }
  /// Position of node i (0 ≤ i < n): min, …, max.
  double GetNode(std::size_t i) const;

  /// The n × n matrix K, row-major, with m = K·v the second derivatives of
  /// the spline through node values v, times step²/6 (the factor the cubic
  /// weights would carry). Rows 0 and n − 1 are zero (natural ends).
  std::vector<double> SecondDerivativeOperator() const;

  /// Cell and weights of x. Inside the range the cubic weights are
  /// (a³ − a, b³ − b) with b the fraction of the cell; beyond either end
  /// the end cell's tangent is continued, so the spline goes on as a straight
  /// line. A NaN x gives NaN weights in cell 0.
  Weights GetWeights(double x) const;

 private:
  double fMin;
  double fMax;
  std::size_t fNNodes;
  double fStep;
};

}  // namespace Spline
}  // namespace utl

#endif
