// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/UniformAxis.h>

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace utl {
namespace Spline {

UniformAxis::UniformAxis(const double min, const double max, const std::size_t n, const EBoundaryCondition boundary) :
  fMin(min), fMax(max), fNNodes(n), fStep(n > 1 ? (max - min) / double(n - 1) : 0)
{
  std::ostringstream problem;
  if (!(std::isfinite(min) && std::isfinite(max) && min < max))
    problem << "spline axis range [" << min << ", " << max << "] must be finite with min < max";
  else if (n < 2)
    problem << "spline axis needs at least 2 nodes, got " << n;
  else if (boundary != eNatural)
    problem << "unknown spline boundary condition " << int(boundary);
  if (!problem.str().empty())
    throw std::invalid_argument(problem.str());
}

double
UniformAxis::GetNode(const std::size_t i) const
{
  // The last node is max itself, not min plus a rounded sum of steps.
  return i + 1 == fNNodes ? fMax : fMin + double(i) * fStep;
}

std::vector<double>
UniformAxis::SecondDerivativeOperator() const
{
  const std::size_t n = fNNodes;
  std::vector<double> k(n * n, 0.);
  if (n < 3)
    return k;  // two nodes: a straight line

  // Natural cubic spline on equal steps h: for inner nodes
  //   m[i−1] + 4·m[i] + m[i+1] = 6/h²·(v[i−1] − 2·v[i] + v[i+1]),  m[0] = m[n−1] = 0.
  // With m scaled by h²/6 the right side is the plain second difference, so
  // K = T⁻¹·D with T = tridiag(1, 4, 1) (symmetric positive definite: Cholesky).
  const Eigen::Index inner = Eigen::Index(n) - 2;
  Eigen::MatrixXd t = Eigen::MatrixXd::Zero(inner, inner);
  Eigen::MatrixXd d = Eigen::MatrixXd::Zero(inner, Eigen::Index(n));
  for (Eigen::Index i = 0; i < inner; ++i) {
    t(i, i) = 4;
    if (i > 0)
      t(i, i - 1) = 1;
    if (i + 1 < inner)
      t(i, i + 1) = 1;
    d(i, i) = 1;
    d(i, i + 1) = -2;
    d(i, i + 2) = 1;
  }
  const Eigen::MatrixXd innerRows = t.llt().solve(d);
  for (Eigen::Index i = 0; i < inner; ++i)
    for (Eigen::Index j = 0; j < Eigen::Index(n); ++j)
      k[std::size_t(i + 1) * n + std::size_t(j)] = innerRows(i, j);
  return k;
}

UniformAxis::Weights
UniformAxis::GetWeights(const double x) const
{
  const double u = (x - fMin) / fStep;
  const double lastCell = double(fNNodes - 2);
  Weights w;
  // Written so that NaN falls to cell 0 without an undefined conversion.
  if (u >= 0 && u < lastCell + 1)
    w.fCell = std::size_t(u) < fNNodes - 2 ? std::size_t(u) : fNNodes - 2;
  else if (u >= lastCell + 1)
    w.fCell = fNNodes - 2;
  else
    w.fCell = 0;
  const double b = u - double(w.fCell);
  const double a = 1 - b;
  w.fA = a;
  w.fB = b;
  if (b < 0) {
    // Tangent at the first node: d/db of (a³ − a, b³ − b) at b = 0 is (−2, −1).
    w.fC = -2 * b;
    w.fD = -b;
  } else if (b > 1) {
    // Tangent at the last node: (1, 2) at b = 1.
    const double s = b - 1;
    w.fC = s;
    w.fD = 2 * s;
  } else {
    w.fC = a * a * a - a;
    w.fD = b * b * b - b;
  }
  return w;
}

}  // namespace Spline
}  // namespace utl
