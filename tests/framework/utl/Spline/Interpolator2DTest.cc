// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/Interpolator2D.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using utl::Spline::eNatural;
using utl::Spline::Interpolator2D;

namespace {

// Fills the grid from a seeded engine, so a seed gives the same node values on each run and a
// failure can be repeated. Values lie in [-3, 5).
boost::multi_array<double, 2>
RandomGrid(const std::size_t nx, const std::size_t ny, const unsigned seed)
{
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> value(-3, 5);
  boost::multi_array<double, 2> grid(boost::extents[nx][ny]);
  for (std::size_t i = 0; i < nx; ++i)
    for (std::size_t j = 0; j < ny; ++j)
      grid[i][j] = value(engine);
  return grid;
}

// The textbook natural cubic spline on an even grid (tridiagonal system for
// the second derivatives solved by the Thomas algorithm, then the cubic of
// the cell holding x), written independently of the library's operator form.
double
TextbookSpline(const double min, const double max, const std::vector<double>& v, const double x)
{
  const int n = int(v.size());
  const double h = (max - min) / (n - 1);
  // Both ends start at 0 and stay 0, which is the natural condition. During the forward pass m
  // holds the elimination factors; only the backward pass turns them into second derivatives.
  std::vector<double> m(v.size(), 0.);
  std::vector<double> u(v.size(), 0.);
  // Each inner node gives 0.5 m[i-1] + 2 m[i] + 0.5 m[i+1] = 3 (second difference) / h². For
  // values 0, 1, 0 with h = 1: p = 2, m[1] = -0.25, u[1] = -6 / 2 = -3, and the backward pass
  // yields m[1] = -3.
  for (int i = 1; i < n - 1; ++i) {
    const double p = 0.5 * m[i - 1] + 2;
    m[i] = -0.5 / p;
    u[i] = (3 * ((v[i + 1] - v[i]) - (v[i] - v[i - 1])) / (h * h) - 0.5 * u[i - 1]) / p;
  }
  for (int i = n - 2; i >= 0; --i)
    m[i] = m[i] * m[i + 1] + u[i];
  int lo = int((x - min) / h);
  // At x = max the division gives about n - 1, a node with no cell to its right, so the index is
  // held to n - 2.
  lo = lo < 0 ? 0 : (lo > n - 2 ? n - 2 : lo);
  const double a = (min + (lo + 1) * h - x) / h;
  const double b = 1 - a;
  // The cubic terms vanish at a = 0 and a = 1, so nodes keep their values. For values 0, 1, 0 with
  // h = 1, at x = 0.5: 0.5 + (0.125 - 0.5) * (-3) / 6 = 0.6875.
  return a * v[lo] + b * v[lo + 1] + ((a * a * a - a) * m[lo] + (b * b * b - b) * m[lo + 1]) * h * h / 6;
}

}  // namespace

TEST(Interpolator2D, ReproducesNodeValuesExactly)
{
  // Nodes at whole numbers, so the coordinates themselves carry no rounding.
  const auto grid = RandomGrid(15, 8, 1);
  const Interpolator2D spline(0, 14, 0, 7, grid);
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 8; ++j)
      EXPECT_EQ(spline(i, j), grid[i][j]) << i << ", " << j;
}

TEST(Interpolator2D, ReproducesNodeValuesOnTheZenithAndLogDistanceGrid)
{
  const auto grid = RandomGrid(15, 8, 2);
  const Interpolator2D spline(60 * utl::degree, 88 * utl::degree, 2, 3, grid);
  // Steps of 2 degrees and 1/7 bring rounding into the coordinates, so unlike the test on whole
  // numbers this one allows a tolerance.
  for (int i = 0; i < 15; ++i)
    for (int j = 0; j < 8; ++j)
      EXPECT_NEAR(spline((60 + 2 * i) * utl::degree, 2 + j / 7.), grid[i][j], 1e-13) << i << ", " << j;
}

// The natural spline of e^x at x = 0, 1, 2, 3 (Burden & Faires, Numerical
// Analysis, the worked natural-spline example, coefficients to 5 decimals),
// times the natural spline through (0, 0), (1, 1), (2, 0), which is 0.6875 at
// 0.5 and, by symmetry, at 1.5.
TEST(Interpolator2D, TensorProductOfTwoKnownNaturalSplines)
{
  boost::multi_array<double, 2> grid(boost::extents[4][3]);
  const double hat[3] = {0, 1, 0};
  // Each value is an x factor times a y factor, so the surface is the product of two
  // one-dimensional splines and each can be checked by hand.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      grid[i][j] = std::exp(double(i)) * hat[j];
  const Interpolator2D spline(0, 3, 0, 2, grid);

  struct Case {
    double x;
    double expectedX;
  };
  // Each sum is a cubic in the distance 0.5 from the left node, with 0.25 and 0.125 as its square
  // and cube. The first has no square term because the natural spline has zero curvature at x = 0.
  const Case cases[] = {
      {0.5, 1 + 1.46600 * 0.5 + 0.25228 * 0.125},
      {1.5, 2.71828 + 2.22285 * 0.5 + 0.75685 * 0.25 + 1.69107 * 0.125},
      {2.5, 7.38906 + 8.80977 * 0.5 + 5.83007 * 0.25 - 1.94336 * 0.125},
  };
  for (const Case& c : cases) {
    // At y = 1 the y spline is at its middle node and equals 1, leaving the x spline alone.
    EXPECT_NEAR(spline(c.x, 1), c.expectedX, 1e-4) << c.x;
    EXPECT_NEAR(spline(c.x, 0.5), c.expectedX * 0.6875, 1e-4) << c.x;
    EXPECT_NEAR(spline(c.x, 1.5), c.expectedX * 0.6875, 1e-4) << c.x;
  }
}

TEST(Interpolator2D, AgreesWithRowByRowTextbookSplinesInsideTheGrid)
{
  // Tensor product: the y spline of every x row, then the x spline through
  // those values, on the model's zenith × log-distance grid.
  const double xMin = 60 * utl::degree;
  const double xMax = 88 * utl::degree;
  const auto grid = RandomGrid(15, 8, 9);
  const Interpolator2D spline(xMin, xMax, 2, 3, grid);
  std::mt19937 engine(10);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 500; ++n) {
    // The first two rounds pin the corners (xMin, 2) and (xMax, 3), which random draws would
    // practically never hit.
    const double x = n == 0 ? xMin : n == 1 ? xMax : xMin + (xMax - xMin) * unit(engine);
    const double y = n == 0 ? 2 : n == 1 ? 3 : 2 + unit(engine);
    std::vector<double> column(15);
    for (int i = 0; i < 15; ++i)
      column[std::size_t(i)] = TextbookSpline(2, 3, std::vector<double>(grid[i].begin(), grid[i].end()), y);
    EXPECT_NEAR(spline(x, y), TextbookSpline(xMin, xMax, column, x), 1e-12) << x << ", " << y;
  }
}

TEST(Interpolator2D, ReproducesBilinearFunctionsInsideAndBeyondTheRange)
{
  // Along either axis this function is a straight line, so the spline's second derivatives are 0
  // and its linear continuation outside matches up to rounding.
  const auto f = [](double x, double y) { return 1.5 - 2 * x + 0.25 * y + 0.75 * x * y; };
  boost::multi_array<double, 2> grid(boost::extents[6][5]);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 5; ++j)
      grid[i][j] = f(-1 + 0.5 * i, 2 + 0.25 * j);
  const Interpolator2D spline(-1, 1.5, 2, 3, grid);
  // The first three points are inside the grid; the other four lie beyond it in x, two of them in
  // y as well.
  const double points[][2] = {{-0.3, 2.1}, {1.4, 2.9}, {0, 2.5}, {-4, 2.2}, {3, 5}, {-2, -1}, {7, 2.6}};
  for (const auto& p : points)
    EXPECT_NEAR(spline(p[0], p[1]), f(p[0], p[1]), 1e-12) << p[0] << ", " << p[1];
}

TEST(Interpolator2D, NaturalEdgesHaveNoCurvatureAndContinueStraight)
{
  const auto grid = RandomGrid(7, 6, 3);
  const Interpolator2D spline(0, 6, 0, 5, grid);
  const double h = 1e-3;
  for (const double y : {0.3, 2.7, 4.9}) {
    for (const double edge : {0., 6.}) {
      // Steps point into the grid, so the differences do not mix in values from the straight part
      // outside.
      const double inward = edge == 0 ? h : -h;
      // One-sided second difference at the edge: O(h) times the third derivative.
      const double curvature =
          (spline(edge + 2 * inward, y) - 2 * spline(edge + inward, y) + spline(edge, y)) / (h * h);
      EXPECT_NEAR(curvature, 0, 0.1) << "edge x = " << edge << ", y = " << y;
      // Outside: a straight line through the edge value with the edge slope.
      const double slope = (spline(edge, y) - spline(edge + inward, y)) / h;
      const double outside = edge == 0 ? -2.5 : 8.5;
      const double distance = std::abs(outside - edge);
      EXPECT_NEAR(spline(outside, y), spline(edge, y) + distance * slope, 1e-2) << edge << ", " << y;
      // Three equally spaced points on a line have zero second difference, with no step error,
      // hence the much tighter tolerance.
      EXPECT_NEAR(spline(outside, y) - 2 * spline((outside + edge) / 2, y) + spline(edge, y), 0, 1e-12);
    }
  }
  for (const double x : {0.5, 3.2}) {
    const double curvature = (spline(x, 5 - 2 * h) - 2 * spline(x, 5 - h) + spline(x, 5)) / (h * h);
    EXPECT_NEAR(curvature, 0, 0.1) << x;
    EXPECT_NEAR(spline(x, -3) - 2 * spline(x, -1.5) + spline(x, 0), 0, 1e-12);
  }
}

TEST(Interpolator2D, InteriorCurvatureIsContinuousAcrossNodes)
{
  // A cubic spline is C²: the second difference just left and right of a
  // node agree up to O(h).
  const auto grid = RandomGrid(7, 6, 4);
  const Interpolator2D spline(0, 6, 0, 5, grid);
  const double h = 1e-3;
  for (const double node : {1., 3., 5.}) {
    // The points of each difference stay on one side of the node, so a jump in curvature would
    // show.
    const double left = (spline(node - 2 * h, 2.3) - 2 * spline(node - h, 2.3) + spline(node, 2.3)) / (h * h);
    const double right = (spline(node + 2 * h, 2.3) - 2 * spline(node + h, 2.3) + spline(node, 2.3)) / (h * h);
    EXPECT_NEAR(left, right, 0.2) << node;
  }
}

TEST(Interpolator2D, AxesCommute)
{
  // Interpolating along x then y or y then x is one tensor product.
  const auto grid = RandomGrid(9, 5, 5);
  boost::multi_array<double, 2> transposed(boost::extents[5][9]);
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 5; ++j)
      transposed[j][i] = grid[i][j];
  const Interpolator2D spline(0, 1, 10, 20, grid);
  const Interpolator2D swapped(10, 20, 0, 1, transposed);
  // 1.2 and 9 are outside their axes, so the continuation has to commute too.
  for (const double x : {0.05, 0.33, 0.9, 1.2})
    for (const double y : {10.1, 14.4, 19.9, 9.})
      EXPECT_NEAR(spline(x, y), swapped(y, x), 1e-12) << x << ", " << y;
}

TEST(Interpolator2D, HonoursIndexBases)
{
  const auto grid = RandomGrid(4, 3, 6);
  // extent_range is half open: the indices run from 1 to 4 and from -2 to 0, the same 4 by 3 shape
  // as grid.
  boost::multi_array<double, 2> shifted(
      boost::extents[boost::multi_array_types::extent_range(1, 5)][boost::multi_array_types::extent_range(-2, 1)]);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      shifted[i + 1][j - 2] = grid[i][j];
  const Interpolator2D plain(0, 3, 0, 2, grid);
  const Interpolator2D based(0, 3, 0, 2, shifted);
  EXPECT_EQ(plain(1.7, 0.4), based(1.7, 0.4));
}

TEST(Interpolator2D, NaNCoordinatesGiveNaN)
{
  const Interpolator2D spline(0, 3, 0, 2, RandomGrid(4, 3, 7));
  EXPECT_TRUE(std::isnan(spline(std::nan(""), 1)));
  EXPECT_TRUE(std::isnan(spline(1, std::nan(""))));
}

TEST(Interpolator2D, RejectsTooFewNodesAndNonFiniteValues)
{
  EXPECT_THROW(Interpolator2D(0, 1, 0, 1, RandomGrid(1, 3, 8)), std::invalid_argument);
  EXPECT_THROW(Interpolator2D(0, 1, 0, 1, RandomGrid(3, 1, 8)), std::invalid_argument);
  // Enough nodes, but the x range is reversed.
  EXPECT_THROW(Interpolator2D(1, 0, 0, 1, RandomGrid(3, 3, 8)), std::invalid_argument);
  auto grid = RandomGrid(3, 3, 8);
  grid[1][2] = std::numeric_limits<double>::infinity();
  EXPECT_THROW(Interpolator2D(0, 1, 0, 1, grid), std::invalid_argument);
  // The same cell is reused, so the infinity is gone and NaN alone causes the refusal.
  grid[1][2] = std::nan("");
  EXPECT_THROW(Interpolator2D(0, 1, 0, 1, grid), std::invalid_argument);
}
