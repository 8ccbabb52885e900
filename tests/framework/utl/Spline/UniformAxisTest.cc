// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/UniformAxis.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using utl::Spline::eNatural;
using utl::Spline::UniformAxis;

TEST(UniformAxis, NodesRunFromMinToMaxInEqualSteps)
{
  const UniformAxis axis(2, 3, 8, eNatural);
  // Eight nodes enclose seven steps.
  EXPECT_DOUBLE_EQ(axis.GetStep(), 1. / 7);
  EXPECT_EQ(axis.GetNode(0), 2);
  EXPECT_EQ(axis.GetNode(7), 3);
  EXPECT_DOUBLE_EQ(axis.GetNode(3), 2 + 3. / 7);
}

TEST(UniformAxis, SecondDerivativesOfThreeNodes)
{
  // Through (0,0), (1,1), (2,0) the natural spline has m₁ = −3; scaled by h²/6: −1/2.
  const UniformAxis axis(0, 2, 3, eNatural);
  // A row-major 3 by 3 matrix: row i, times the node values, gives the scaled second derivative at
  // node i.
  const auto k = axis.SecondDerivativeOperator();
  ASSERT_EQ(k.size(), 9u);
  const double m1 = k[3 * 1 + 0] * 0 + k[3 * 1 + 1] * 1 + k[3 * 1 + 2] * 0;
  EXPECT_DOUBLE_EQ(m1, -0.5);
  // The first and last rows are zero, so the ends have no curvature whatever the values.
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(k[j], 0) << "natural start";
    EXPECT_EQ(k[6 + j], 0) << "natural end";
  }
}

TEST(UniformAxis, TwoNodesAreAStraightLine)
{
  // Both nodes are ends, and natural ends have no curvature.
  const UniformAxis axis(0, 1, 2, eNatural);
  for (double v : axis.SecondDerivativeOperator())
    EXPECT_EQ(v, 0);
}

TEST(UniformAxis, WeightsPickTheCellAndReproduceNodes)
{
  const UniformAxis axis(0, 14, 15, eNatural);
  for (std::size_t i = 0; i < 15; ++i) {
    const auto w = axis.GetWeights(double(i));
    // The last node has no cell to its right, so node 14 belongs to cell 13 and takes its value
    // through fB instead of fA.
    const std::size_t expectedCell = i < 14 ? i : 13;
    EXPECT_EQ(w.fCell, expectedCell);
    // A node takes its own value alone and no curvature.
    EXPECT_EQ(w.fA, i < 14 ? 1 : 0);
    EXPECT_EQ(w.fB, i < 14 ? 0 : 1);
    EXPECT_EQ(w.fC, 0);
    EXPECT_EQ(w.fD, 0);
  }
}

TEST(UniformAxis, WeightsBeyondTheRangeStayInTheEndCells)
{
  const UniformAxis axis(0, 14, 15, eNatural);
  EXPECT_EQ(axis.GetWeights(-5).fCell, 0u);
  // Far too large for an integer index, so it has to be limited before any conversion.
  EXPECT_EQ(axis.GetWeights(1e300).fCell, 13u);
  EXPECT_EQ(axis.GetWeights(-std::numeric_limits<double>::infinity()).fCell, 0u);
  // NaN still yields a valid cell, so an array lookup stays in range, while the weight carries the
  // NaN into the result.
  const auto nan = axis.GetWeights(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.fCell, 0u);
  EXPECT_TRUE(std::isnan(nan.fA));
}

TEST(UniformAxis, RejectsBadAxes)
{
  // In order: an empty range, a reversed one, an infinite end, then one node and none, where no
  // step can be formed.
  EXPECT_THROW(UniformAxis(1, 1, 5, eNatural), std::invalid_argument);
  EXPECT_THROW(UniformAxis(2, 1, 5, eNatural), std::invalid_argument);
  EXPECT_THROW(UniformAxis(0, std::numeric_limits<double>::infinity(), 5, eNatural), std::invalid_argument);
  EXPECT_THROW(UniformAxis(0, 1, 1, eNatural), std::invalid_argument);
  EXPECT_THROW(UniformAxis(0, 1, 0, eNatural), std::invalid_argument);
}
