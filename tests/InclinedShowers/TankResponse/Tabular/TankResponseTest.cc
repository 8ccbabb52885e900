// SPDX-License-Identifier: BSD-3-Clause
// The tabular model (TankResponse.h): its configuration, and the evaluation
// of its tables between the grid nodes, at their edges and beyond NMuons.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/TemporaryDirectory.h>

#include "ModelFixtures.h"
#include "TankResponseAccess.h"

#include <tls/TankResponseFactory.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/Reader.h>
#include <utl/Units.h>
#include <utl/XMLParseException.h>

#include <gtest/gtest.h>
#include <omp.h>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace TabularTankResponseNS::fixture;
using TabularTankResponseNS::TankResponse;

// Builds tabular models from small grids and compares their answers with values recomputed in the
// tests. A grid is written to a data file, a configuration branch names that file, and
// Access::Build turns the branch into a private model. The SmallGridModel tests share one such
// model with NMuons = 2 and rebuild the expected results from its corner tables through Cell. The
// factory test uses the process-wide instance instead, so it relies on no earlier test in the same
// process having created that instance.
TEST(TabularTankResponse, ResolvesTheDataFileRelativeToTheConfiguration)
{
  WriteData(SmallGrid());
  const std::string config = WriteFile("config.xml",
                                       "<TabularTankResponse><NMuons>1</NMuons>"
                                       "<DataFile>tabular_ResolvesTheDataFileRelativeToTheConfiguration_data.xml"
                                       "</DataFile><PDFSmoothing>1</PDFSmoothing></TabularTankResponse>");
  ::testing::internal::CaptureStdout();
  const auto model = Access::Build(utl::Reader(config).GetTopBranch());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Access::NX(*model), 2u);
}

// ---- rejected configuration ----

TEST(TabularTankResponse, RejectsNoMuonsAndNoSmoothingWindowNamingThem)
{
  // The last case has two positive factors, but their product of 1e-600 lies far below the
  // smallest positive double (about 4.9e-324) and rounds to 0, so the window has no width although
  // PDFSmoothing itself is valid.
  const struct {
    unsigned long fNMuons;
    double fSmoothing;
    double fDS;
    const char* fMessagePart;
  } cases[] = {{0, 0.5, 1, "NMuons must be at least 1"},
               {2, 0, 1, "PDFSmoothing"},
               {2, 1e-300, 1e-300, "leaves no window for the density"}};
  for (const auto& c : cases) {
    std::vector<Entry> grid = SmallGrid();
    // The model holds a single bin width for the whole grid, so all entries get the same one.
    for (Entry& entry : grid)
      entry.fDS = c.fDS;
    try {
      // The returned pointer is dropped at once, since the constructor is what should throw. If it
      // does not, control reaches ADD_FAILURE; an exception of another type leaves the loop and
      // fails the test.
      Access::Build(Config(WriteData(grid), c.fNMuons, c.fSmoothing));
      ADD_FAILURE() << c.fMessagePart << ": no exception";
    } catch (const utl::InvalidConfigurationException& error) {
      EXPECT_NE(std::string(error.what()).find(c.fMessagePart), std::string::npos) << error.what();
    }
  }
}

TEST(TabularTankResponse, MissingDataFileOrChildPassesTheTreeErrorOn)
{
  EXPECT_THROW(Access::Build(Config("/nonexistent/tabular.xml", 1)), utl::XMLParseException);
  // The PDFSmoothing child is absent here. The exception comes from looking up the child in the
  // tree, not from a range check on its value.
  const utl::Branch noSmoothing =
      utl::Reader::FromString("<TabularTankResponse><NMuons>1</NMuons><DataFile>x</DataFile></TabularTankResponse>")
          .GetTopBranch();
  EXPECT_THROW(Access::Build(noSmoothing), utl::InvalidConfigurationException);
}

// ---- evaluation ----

class SmallGridModel : public ::testing::Test {
 protected:
  // A set-up that throws would make gtest skip the tests; failing each test
  // instead keeps a broken fixture from passing as "skipped".
  static void SetUpTestSuite()
  {
    try {
      // Ownership leaves the smart pointer here, so that one model can serve the whole suite;
      // TearDownTestSuite deletes it.
      fgModel = Build(SmallGrid(), 2).release();
    } catch (const std::exception& e) {
      fgSetUpError = e.what();
    }
  }
  void SetUp() override { ASSERT_NE(fgModel, nullptr) << "fixture set-up failed: " << fgSetUpError; }
  // After a failed set-up the pointer is still null, and deleting null does nothing.
  static void TearDownTestSuite() { Access::Destroy(fgModel); }

  // Reads one corner's n-muon table directly, without interpolating between corners. The mean
  // grows with n and the standard deviation with sqrt(n), as for a sum of independent muons.
  // Tables are stored from one muon on, at index n - 1, so n must lie between 1 and NMuons: n = 0
  // would wrap the index.
  static double Cell(const std::size_t ix, const std::size_t iy, const double s, const unsigned long n)
  {
    const double m = n * Access::Mean(*fgModel)[ix][iy];
    const double sd = std::sqrt(double(n)) * Access::Sigma(*fgModel)[ix][iy];
    return Access::EvaluateCdf(*fgModel, Access::Cdf(*fgModel)[ix][iy][n - 1], s, m, sd);
  }

  static TankResponse* fgModel;
  static std::string fgSetUpError;
  // These are the edges of the small grid and must match its nodes. Distance is interpolated in
  // its logarithm, so 10 m and 100 m sit at 1 and 2 on that axis.
  static constexpr double kX0 = 0;
  static constexpr double kX1 = 10 * utl::degree;
  static constexpr double kR0 = 10;
  static constexpr double kR1 = 100;
};

TankResponse* SmallGridModel::fgModel = nullptr;
std::string SmallGridModel::fgSetUpError;

TEST_F(SmallGridModel, AtGridNodesEqualsTheCellValues)
{
  const TankResponse& t = *fgModel;
  const struct {
    double fTheta, fR;
    std::size_t fIX, fIY;
  } nodes[] = {{kX0, kR0, 0, 0}, {kX0, kR1, 0, 1}, {kX1, kR0, 1, 0}, {kX1, kR1, 1, 1}};
  for (const auto& node : nodes)
    for (const unsigned long n : {1UL, 2UL}) {
      // At a node one corner has weight 1 and the others 0, so the interpolated moments reduce to
      // that corner's own, scaled to n muons.
      EXPECT_DOUBLE_EQ(t.Mean(node.fTheta, node.fR, n), n * Access::Mean(t)[node.fIX][node.fIY]);
      EXPECT_DOUBLE_EQ(t.StDev(node.fTheta, node.fR, n), std::sqrt(n) * Access::Sigma(t)[node.fIX][node.fIY]);
      for (const double s : {0.3, 0.9, 1.7, 2.2, 3.1})
        EXPECT_NEAR(t.CDF(s, node.fTheta, node.fR, n), Cell(node.fIX, node.fIY, s, n), 1e-14)
            << node.fIX << node.fIY << " n=" << n << " s=" << s;
    }
  // Inside the (1, 1) table for one muon: 0.4 of the way from v[0] = 0 to v[1].
  EXPECT_DOUBLE_EQ(t.CDF(0.4, kX0, kR0, 1), 0.4 * Phi(2.5, 1, std::sqrt(1. / 3)) / 2);
}

TEST_F(SmallGridModel, InterpolatesBilinearlyAtMatchedStandardisedSignal)
{
  const TankResponse& t = *fgModel;
  const double theta = 2.5 * utl::degree;            // zx = 0.25
  const double r = std::pow(10., 1.5);               // zy = 0.5
  // Each weight is a product of the two fractions: (1 - 0.25) · 0.5 = 0.375 for the corners at 0°
  // and 0.25 · 0.5 = 0.125 for those at 10°. The weights add up to 1.
  const double w[4] = {0.375, 0.375, 0.125, 0.125};  // 00, 01, 10, 11
  const auto& mean = Access::Mean(t);
  const auto& sigma = Access::Sigma(t);
  const double m1 = w[0] * mean[0][0] + w[1] * mean[0][1] + w[2] * mean[1][0] + w[3] * mean[1][1];
  const double s1 = w[0] * sigma[0][0] + w[1] * sigma[0][1] + w[2] * sigma[1][0] + w[3] * sigma[1][1];
  EXPECT_NEAR(t.Mean(theta, r, 2), 2 * m1, 1e-14);
  EXPECT_NEAR(t.StDev(theta, r, 2), std::sqrt(2.) * s1, 1e-14);
  const double signal = 2.3;
  // The signal's distance from the interpolated mean, in units of the interpolated sigma. All four
  // corners are then read at this same z, each with its own mean and sigma.
  const double z = (signal - 2 * m1) / (std::sqrt(2.) * s1);
  double expected = 0;
  const std::size_t cells[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int c = 0; c < 4; ++c) {
    const auto [ix, iy] = cells[c];
    expected += w[c] * Cell(ix, iy, 2 * mean[ix][iy] + z * std::sqrt(2.) * sigma[ix][iy], 2);
  }
  EXPECT_NEAR(t.CDF(signal, theta, r, 2), expected, 1e-14);
  // Not the same as reading every corner at the signal itself.
  double unmatched = 0;
  for (int c = 0; c < 4; ++c)
    unmatched += w[c] * Cell(cells[c][0], cells[c][1], signal, 2);
  // Shows that the two ways of reading the corners differ here by far more than the 1e-14
  // tolerance above, so the comparison can tell them apart.
  EXPECT_GT(std::abs(expected - unmatched), 1e-3);
}

TEST_F(SmallGridModel, ClampsZenithAndDistanceToTheGridEdge)
{
  const TankResponse& t = *fgModel;
  const double inside = 5 * utl::degree;
  // Zenith is in radians, so 1.2 is about 69° and falls back to 10°. A distance of 0 has no finite
  // logarithm and still lands on the 10 m edge. The last case clamps both coordinates at once.
  const struct {
    double fTheta, fR, fEdgeTheta, fEdgeR;
  } cases[] = {
      {-0.2, 30, kX0, 30},      {1.2, 30, kX1, 30},         {inside, 2, inside, kR0},
      {inside, 0, inside, kR0}, {inside, 5e3, inside, kR1}, {-1, 1e9, kX0, kR1},
  };
  for (const auto& c : cases) {
    // Exact equality is meant: a clamped query must give the same double as one made at the edge.
    EXPECT_EQ(t.Mean(c.fTheta, c.fR, 2), t.Mean(c.fEdgeTheta, c.fEdgeR, 2)) << c.fTheta << " " << c.fR;
    EXPECT_EQ(t.StDev(c.fTheta, c.fR, 2), t.StDev(c.fEdgeTheta, c.fEdgeR, 2));
    EXPECT_EQ(t.CDF(1.8, c.fTheta, c.fR, 2), t.CDF(1.8, c.fEdgeTheta, c.fEdgeR, 2));
  }
}

TEST_F(SmallGridModel, NaNZenithOrNegativeDistanceGivesNaN)
{
  const TankResponse& t = *fgModel;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(t.CDF(1, nan, 30, 1)));
  // A negative distance has no logarithm and gives NaN, unlike 0, which is clamped to the grid
  // edge.
  EXPECT_TRUE(std::isnan(t.CDF(1, 0.05, -30, 2)));
  EXPECT_TRUE(std::isnan(t.Mean(0.05, -30, 2)));
  EXPECT_TRUE(std::isnan(t.PDF(1, nan, 30, 1)));
  EXPECT_TRUE(std::isnan(t.CDF(nan, 0.05, 30, 1)));
}

TEST_F(SmallGridModel, ZeroMuonsGiveNoSignal)
{
  const TankResponse& t = *fgModel;
  const double h = 0.5;  // PDFSmoothing 0.5 bins of 1 VEM
  // Without muons the distribution is a step: 0 up to and including a signal of 0, and 1 above it.
  EXPECT_EQ(t.CDF(1e-9, 0.05, 30, 0), 1);
  EXPECT_EQ(t.CDF(0, 0.05, 30, 0), 0);
  EXPECT_EQ(t.CDF(-1, 0.05, 30, 0), 0);
  // The window around s runs from max(s - h, 0) to s + h. For s = -0.3 it is [0, 0.2], which holds
  // the whole step, so the density is 1/0.2 = 5. At s = 0.6 it starts at 0.1, beyond the step, and
  // the density is 0.
  for (const double s : {-0.3, 0., 0.2, 0.5})
    EXPECT_DOUBLE_EQ(t.PDF(s, 0.05, 30, 0), 1 / (s + h)) << s;
  EXPECT_EQ(t.PDF(0.6, 0.05, 30, 0), 0);
}

TEST_F(SmallGridModel, DensityIsTheCentredDifferenceCutAtZero)
{
  const TankResponse& t = *fgModel;
  const double h = 0.5;
  // With h = 0.5 the signal 0.2 has its window cut to [0, 0.7], while 1.3 keeps the full [0.8,
  // 1.8]. The divisor is the width actually used, not 2h.
  for (const double s : {0.2, 1.3, 2.6}) {
    const double lo = std::max(s - h, 0.);
    EXPECT_DOUBLE_EQ(t.PDF(s, 0.05, 30, 2), (t.CDF(s + h, 0.05, 30, 2) - t.CDF(lo, 0.05, 30, 2)) / (s + h - lo));
  }
}

// Where the window rounds to nothing the density is still a slope of the
// CDF, not 0/0: next to 1e17 VEM (h = 0.5 VEM) and with a bin width of
// 1e-80 VEM next to 1 VEM over the neighbouring doubles (0 so far out in
// the tail), and at the signal -h over the window not cut at 0.
TEST_F(SmallGridModel, DensityWhereTheWindowVanishesIsTheSlopeBetweenNeighbours)
{
  const TankResponse& t = *fgModel;
  // Neighbouring doubles near 1e17 are 16 apart, so adding or subtracting 0.5 changes nothing and
  // both window ends coincide.
  ASSERT_EQ(1e17 - 0.5, 1e17 + 0.5);
  const auto tiny =
      Build({{0, 1, 1e-80, {1, 1}}, {0, 2, 1e-80, {1, 3}}, {10, 1, 1e-80, {2, 1}}, {10, 2, 1e-80, {1, 1, 1}}}, 1);
  // Zero muons use the step, one muon is within NMuons for both models, and two muons are beyond
  // NMuons = 1 for the tiny one.
  for (const unsigned long n : {0ul, 1ul, 2ul}) {
    EXPECT_EQ(t.PDF(1e17, 0.05, 30, n), 0) << n;
    // At -h the cut at 0 closes the window [0, 0]: it is taken uncut.
    EXPECT_EQ(t.PDF(-0.5, 0.05, 30, n), (t.CDF(0, 0.05, 30, n) - t.CDF(-1, 0.05, 30, n)) / 1) << n;
    EXPECT_EQ(tiny->PDF(1, 0.05, 10, n), 0) << n;
  }
}

TEST_F(SmallGridModel, BeyondNMuonsTheSignalIsGaussian)
{
  const TankResponse& t = *fgModel;
  const double theta = 0.07;
  const double r = 40;
  // The model has NMuons = 2, so three muons is the first count without a table.
  const double mean = t.Mean(theta, r, 3);
  const double sigma = t.StDev(theta, r, 3);
  for (const double s : {1., 3., 4.5}) {
    EXPECT_DOUBLE_EQ(t.CDF(s, theta, r, 3), utl::NormalCDF(s, mean, sigma));
    EXPECT_DOUBLE_EQ(t.PDF(s, theta, r, 3), utl::NormalPDF(s, mean, sigma));
  }
  // n = NMuons still reads the table, which differs from its Gaussian.
  EXPECT_GT(std::abs(t.CDF(1.5, kX0, kR0, 2) - utl::NormalCDF(1.5, t.Mean(kX0, kR0, 2), t.StDev(kX0, kR0, 2))), 1e-3);
  EXPECT_DOUBLE_EQ(t.CDF(1.5, kX0, kR0, 2), Cell(0, 0, 1.5, 2));
}

TEST_F(SmallGridModel, CornerBeyondItsTableUsesItsGaussian)
{
  const TankResponse& t = *fgModel;
  // Cell (0, 0), one muon: two bins, so signals from 1 VEM on are Gaussian.
  const double mean = Access::Mean(t)[0][0];
  const double sigma = Access::Sigma(t)[0][0];
  // A signal of exactly 1 VEM is already Gaussian, because the last bin of a table is not
  // interpolated: two bins of 1 VEM leave the table just the signals below 1 VEM.
  EXPECT_EQ(t.CDF(1.0, kX0, kR0, 1), utl::NormalCDF(1.0, mean, sigma));
  EXPECT_EQ(t.CDF(2.5, kX0, kR0, 1), utl::NormalCDF(2.5, mean, sigma));
  // Cell (1, 1) has three bins and still interpolates its table at 1.5.
  const std::vector<double>& v = Access::Cdf(t)[1][1][0];
  // 1.5 VEM lies halfway between nodes 1 and 2, hence the equal weights.
  EXPECT_DOUBLE_EQ(t.CDF(1.5, kX1, kR1, 1), 0.5 * v[1] + 0.5 * v[2]);
  EXPECT_NE(t.CDF(1.5, kX1, kR1, 1), utl::NormalCDF(1.5, Access::Mean(t)[1][1], Access::Sigma(t)[1][1]));
}

TEST_F(SmallGridModel, OneCornerBeyondItsTableWhileTheOtherInterpolates)
{
  const TankResponse& t = *fgModel;
  // At 10° between 10 m and 100 m: corners (1, 0) with two bins and (1, 1)
  // with three, half and half. At 1.5 VEM the matched signal of (1, 0) lies
  // beyond its table (≥ 1 VEM), that of (1, 1) inside its own (< 2 VEM).
  const double m10 = Access::Mean(t)[1][0], s10 = Access::Sigma(t)[1][0];
  const double m11 = Access::Mean(t)[1][1], s11 = Access::Sigma(t)[1][1];
  const double z = (1.5 - 0.5 * (m10 + m11)) / (0.5 * (s10 + s11));
  const double x10 = m10 + z * s10;
  const double x11 = m11 + z * s11;
  // The expected value below holds just for this split, so a change of grid that moves either
  // corner across its limit stops the test here.
  ASSERT_GE(x10, 1);
  ASSERT_LT(x11, 2);
  const std::vector<double>& v = Access::Cdf(t)[1][1][0];
  // Fraction of the way from node 1 to node 2, the bins being 1 VEM wide.
  const double f = x11 - 1;
  const double expected = 0.5 * utl::NormalCDF(x10, m10, s10) + 0.5 * ((1 - f) * v[1] + f * v[2]);
  EXPECT_NEAR(t.CDF(1.5, kX1, std::pow(10., 1.5), 1), expected, 1e-14);
}

TEST_F(SmallGridModel, EvaluatesConcurrentlyWithTheSameResults)
{
  const TankResponse& t = *fgModel;
  std::vector<double> expected;
  // This sequential pass must precede the threads: it provides the reference values, and its
  // queries are the ones the threads repeat, so the tables they need are already built.
  for (int i = 0; i < 200; ++i)
    expected.push_back(t.PoissonConvolvedPDF(0.02 * i, 0.001 * i, 10 + i, 1.3));
  std::vector<std::thread> threads;
  // Each thread adds to its own element, and the counts are read after the joins, so the counters
  // need no lock. A NaN would count as a mismatch, since it differs from itself.
  std::vector<int> mismatches(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (int i = 0; i < 200; ++i)
        mismatches[k] += t.PoissonConvolvedPDF(0.02 * i, 0.001 * i, 10 + i, 1.3) != expected[i];
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const int m : mismatches)
    EXPECT_EQ(m, 0);
}

TEST(TabularTankResponse, SignalDividingOntoTheLastNodeInterpolatesIt)
{
  // Nine bins of 0.1 VEM: the two-muon table ends at 18·0.1 VEM, its last
  // interpolation node (17) at 17·0.1 = 1.7000000000000002 VEM. A signal of
  // 1.7 VEM lies below that, and 1.7/0.1 gives exactly 17: the table's value
  // there, not the Gaussian.
  const std::vector<double> h = {1, 2, 4, 6, 5, 3, 2, 1, 1};
  const auto model = Build({{0, 1, 0.1, h}, {10, 1, 0.1, h}}, 2);
  const std::vector<double>& v = Access::Cdf(*model)[0][0][1];
  // Two muons of nine bins each span 18 bins, which have 19 edges.
  ASSERT_EQ(v.size(), 19u);
  ASSERT_LT(1.7, 17 * 0.1);
  // These assertions pin down the rounding that makes the case special; with another signal or bin
  // width it might no longer arise.
  ASSERT_EQ(1.7 / 0.1, 17);
  const double mean = 2 * Access::Mean(*model)[0][0];
  const double sigma = std::sqrt(2.) * Access::Sigma(*model)[0][0];
  // Calling EvaluateCdf directly keeps the signal at exactly 1.7. CDF would first pass it through
  // the standardised signal, where rounding could move it off the node.
  const double value = Access::EvaluateCdf(*model, v, 1.7, mean, sigma);
  EXPECT_EQ(value, v[17]);
  EXPECT_NE(value, utl::NormalCDF(1.7, mean, sigma));
  EXPECT_EQ(Access::EvaluateCdf(*model, v, 17 * 0.1, mean, sigma), utl::NormalCDF(17 * 0.1, mean, sigma));
}

TEST(TabularTankResponse, PoissonFoldsOfTheTablesAddUpToOne)
{
  const auto model = Build(ShapedGrid(2, 2, 25), 30);
  for (const double mu : {0.7, 4.2, 12.})
    for (const double s : {0.5, 3., 10.})
      EXPECT_NEAR(model->PoissonConvolvedCDF(s, 61 * utl::degree, 150, mu, false) +
                      model->PoissonConvolvedCDF(s, 61 * utl::degree, 150, mu, true),
                  1, 1e-9)
          << mu << " " << s;
}

TEST(TabularTankResponse, FactoryHandsOutTheOneTabularModel)
{
  const std::string path = WriteData(SmallGrid());
  ::testing::internal::CaptureStdout();
  tls::VTankResponse& first = tls::TankResponseFactory::GetInstance().GetTankResponse(Config(path, 2, 0.5, kBuildAll));
  // The instance exists by now, so this configuration with NMuons = 5 has no effect, and neither
  // has the one with 7 below.
  tls::VTankResponse& second = tls::TankResponseFactory::GetInstance().GetTankResponse(Config(path, 5));
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(&first, &TankResponse::GetInstance(Config(path, 7)));
  EXPECT_NE(dynamic_cast<TankResponse*>(&first), nullptr);
  EXPECT_EQ(output, "TabularTankResponse convolving....\n");  // built once
  EXPECT_DOUBLE_EQ(first.GetThetaMax(), 10 * utl::degree);
}

}  // namespace
