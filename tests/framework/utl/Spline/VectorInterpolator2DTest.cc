// SPDX-License-Identifier: BSD-3-Clause
#include <utl/Spline/Interpolator2D.h>
#include <utl/Spline/VectorInterpolator2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

using utl::Spline::Interpolator2D;
using utl::Spline::VectorInterpolator2D;

namespace {

// The fixed seed repeats the same table on each run. The factor k % 7 gives components different
// scales and makes components 0, 7, 14 and so on entirely zero.
boost::multi_array<double, 3>
RandomTraces(const std::size_t n, const std::size_t nx, const std::size_t ny)
{
  std::mt19937 engine(11);
  std::uniform_real_distribution<double> value(0, 1);
  boost::multi_array<double, 3> traces(boost::extents[n][nx][ny]);
  for (std::size_t k = 0; k < n; ++k)
    for (std::size_t i = 0; i < nx; ++i)
      for (std::size_t j = 0; j < ny; ++j)
        traces[k][i][j] = value(engine) * double(k % 7);
  return traces;
}

// The last two points lie outside the grid in both x and y, so the comparison covers extrapolation
// too.
const double kPoints[][2] = {{1.05, 2.}, {1.2, 2.31}, {1.5358, 3.}, {1.3, 2.9}, {1.0, 1.5}, {1.6, 3.5}};

}  // namespace

TEST(VectorInterpolator2D, OneComponentEqualsTheWholeVectorAndTheScalarSpline)
{
  const double xMin = 1.0471975511965976;
  const double xMax = 1.5358897417550099;
  const auto traces = RandomTraces(40, 15, 8);
  const VectorInterpolator2D vector(xMin, xMax, 2, 3, traces);
  ASSERT_EQ(vector.GetNComponents(), 40u);
  std::vector<double> all;
  for (const auto& p : kPoints) {
    vector.Evaluate(p[0], p[1], all);
    ASSERT_EQ(all.size(), 40u);
    for (std::size_t k = 0; k < 40; ++k) {
      EXPECT_EQ(vector.EvaluateComponent(k, p[0], p[1]), all[k]) << k;
      boost::multi_array<double, 2> slice = traces[k];
      const Interpolator2D scalar(xMin, xMax, 2, 3, slice);
      EXPECT_EQ(scalar(p[0], p[1]), all[k]) << k;
    }
    EXPECT_EQ(vector(p[0], p[1]), all);
  }
}

// Coefficients computed on first use, by whichever of several threads asks
// first, are those computed at construction, bit for bit; so are the
// values of a large set of components (whose node values take huge pages).
TEST(VectorInterpolator2D, CoefficientsOnFirstUseFromManyThreadsAreThoseOfConstruction)
{
  const auto traces = RandomTraces(3000, 15, 8);
  const VectorInterpolator2D eager(1, 1.5, 2, 3, traces);
  const VectorInterpolator2D lazy(1, 1.5, 2, 3, traces, utl::Spline::eNatural, utl::Spline::eNatural,
                                  VectorInterpolator2D::eOnFirstUse);
  std::vector<std::thread> team;
  for (int t = 0; t < 8; ++t)
    team.emplace_back([&, t] {
      for (std::size_t k = t; k < 3000; k += 3)
        for (const auto& p : kPoints) {
          const double expected = eager.EvaluateComponent(k, p[0], p[1]);
          const double actual = lazy.EvaluateComponent(k, p[0], p[1]);
          EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << k;
        }
    });
  for (std::thread& thread : team)
    thread.join();
  std::vector<double> all;
  lazy.Evaluate(1.2, 2.4, all);
  EXPECT_EQ(all, eager(1.2, 2.4));
}

// Node values handed over as a function are asked for once per component,
// by whichever thread evaluates it first, and give the splines of the same
// values handed over as an array, bit for bit.
TEST(VectorInterpolator2D, NodeValuesFromAFunctionAreAskedOnceAndGiveTheArraysSplines)
{
  const std::size_t n = 600;
  const auto traces = RandomTraces(n, 15, 8);
  const VectorInterpolator2D eager(1, 1.5, 2, 3, traces);
  std::vector<std::atomic<int>> asked(n);
  const VectorInterpolator2D fromFunction(1, 1.5, 15, 2, 3, 8, n, [&](const std::size_t k, double* const values) {
    ++asked[k];
    std::copy(traces[k].origin(), traces[k].origin() + 15 * 8, values);
  });
  EXPECT_EQ(fromFunction.GetNComponents(), n);
  std::vector<std::thread> team;
  for (int t = 0; t < 8; ++t)
    team.emplace_back([&, t] {
      for (std::size_t k = t; k < n; k += 3)
        for (const auto& p : kPoints) {
          const double expected = eager.EvaluateComponent(k, p[0], p[1]);
          const double actual = fromFunction.EvaluateComponent(k, p[0], p[1]);
          EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << k;
        }
    });
  for (std::thread& thread : team)
    thread.join();
  for (std::size_t k = 0; k < n; ++k)
    EXPECT_EQ(asked[k].load(), 1) << k;
}

// The function's values are checked when it is asked for them: a value that
// is not finite is refused by every evaluation of its component, the other
// components stay usable.
TEST(VectorInterpolator2D, NodeValuesFromAFunctionAreCheckedWhenFirstEvaluated)
{
  const auto values = [](const std::size_t k, double* const out) {
    std::fill(out, out + 12, 1.);
    if (k == 1)
      out[7] = std::numeric_limits<double>::quiet_NaN();
  };
  const VectorInterpolator2D vector(0, 3, 4, 0, 2, 3, 2, values);
  EXPECT_EQ(vector.EvaluateComponent(0, 1, 1), 1.);
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_THROW(vector.EvaluateComponent(1, 1, 1), std::invalid_argument);
  EXPECT_THROW(VectorInterpolator2D(0, 3, 4, 0, 2, 3, 0, values), std::invalid_argument);
  EXPECT_THROW(VectorInterpolator2D(0, 3, 4, 0, 2, 3, 2, nullptr), std::invalid_argument);
  EXPECT_THROW(VectorInterpolator2D(0, 3, 1, 0, 2, 3, 2, values), std::invalid_argument);
}

TEST(VectorInterpolator2D, ComponentsReproduceTheirOwnNodes)
{
  const auto traces = RandomTraces(5, 4, 3);
  // Four nodes over 0 to 3 and three over 0 to 2 give unit spacing, so integer i and j fall
  // exactly on nodes.
  const VectorInterpolator2D vector(0, 3, 0, 2, traces);
  for (std::size_t k = 0; k < 5; ++k)
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j)
        EXPECT_EQ(vector.EvaluateComponent(k, i, j), traces[k][i][j]);
}

TEST(VectorInterpolator2D, RejectsAMissingComponent)
{
  const VectorInterpolator2D vector(0, 3, 0, 2, RandomTraces(5, 4, 3));
  EXPECT_THROW(vector.EvaluateComponent(5, 1, 1), std::out_of_range);
  boost::multi_array<double, 3> none(boost::extents[0][4][3]);
  EXPECT_THROW(VectorInterpolator2D(0, 3, 0, 2, none), std::invalid_argument);
}
