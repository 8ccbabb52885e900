// SPDX-License-Identifier: BSD-3-Clause
// The tables of the tabular model's nodes (NodeBuilder.h) against sums by
// hand and the plain convolution, bit for bit, for any number of threads and
// histogram totals near the ends of the double range; read from private
// models built from small data files.

#include <InclinedShowers/TankResponse/Tabular/NodeBuilder.h>

#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include "ModelFixtures.h"
#include "TankResponseAccess.h"

#include <reference/InclinedShowers/TankResponse/Tabular/PlainLevels.h>

#include <utl/InvalidConfigurationException.h>
#include <utl/Units.h>

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace TabularTankResponseNS::fixture;
using TabularTankResponseNS::PlainLevels;
using TabularTankResponseNS::TankResponse;

TEST(TabularTankResponse, BuildsTwoBinHistogramTablesAsComputedByHand)
{
  const auto model = Build(SmallGrid(), 2);
  // Histogram (1, 1), ds = 1: mean 1, variance (1/3 + 7/3)/2 − 1 = 1/3.
  const double sigma = std::sqrt(1. / 3);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[0][0], 1);
  EXPECT_DOUBLE_EQ(Access::Sigma(*model)[0][0], sigma);

  // One muon: both bins positive, the running sum (1, 2) reaches the last
  // element and is scaled to Φ(2.5) there; no Gaussian bin is left.
  const std::vector<double>& one = Access::Cdf(*model)[0][0][0];
  ASSERT_EQ(one.size(), 3u);
  const double c1 = Phi(2.5, 1, sigma);
  EXPECT_EQ(one[0], 0);
  EXPECT_DOUBLE_EQ(one[1], c1 / 2);

  // Two muons: density (1, 2, 1, 0); running sum 1, 3, 4 stops at the zero,
  // pos = 3, scaled to Φ at 3.5 for mean 2 and width √2·σ, Gaussian from 3.
  const std::vector<double>& two = Access::Cdf(*model)[0][0][1];
  ASSERT_EQ(two.size(), 5u);
  const double c2 = Phi(3.5, 2, std::sqrt(2.) * sigma);
  EXPECT_EQ(two[0], 0);
  EXPECT_DOUBLE_EQ(two[1], c2 / 4 * 1);
  EXPECT_DOUBLE_EQ(two[2], c2 / 4 * 3);
  EXPECT_DOUBLE_EQ(two[3], c2);
  EXPECT_EQ(two[4], 0);  // never used, left as the convolution made it

  // The three-bin cell at (10°, 2): levels of 4 and 7 elements.
  EXPECT_EQ(Access::Cdf(*model)[1][1][0].size(), 4u);
  EXPECT_EQ(Access::Cdf(*model)[1][1][1].size(), 7u);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[1][1], 1.5);
}

TEST(TabularTankResponse, HistogramWithZeroFirstBinIsGaussianAtEveryLevel)
{
  std::vector<Entry> grid = SmallGrid();
  grid[3].fH = {0, 2, 1};
  const auto model = Build(grid, 3);
  const double mean = Access::Mean(*model)[1][1];
  const double sigma = Access::Sigma(*model)[1][1];
  for (std::size_t m = 0; m < 3; ++m) {
    const std::vector<double>& v = Access::Cdf(*model)[1][1][m];
    for (std::size_t j = 0; j + 1 < v.size(); ++j)
      EXPECT_EQ(v[j], Phi((j + 0.5) * 1, (m + 1) * mean, std::sqrt(m + 1.) * sigma)) << "level " << m << " bin " << j;
  }
}

TEST(TabularTankResponse, GaussianTakesOverAfterTheLeadingPositiveRun)
{
  // Two positive bins, then zeros: level m has m + 2 leading
  // positive values, so its running sum ends at pos = m + 2.
  std::vector<Entry> grid = SmallGrid();
  grid[0].fH = {1, 2, 0, 0};
  grid[0].fDS = grid[1].fDS = grid[2].fDS = grid[3].fDS = 0.25;
  const auto model = Build(grid, 4);
  const double mean = Access::Mean(*model)[0][0];
  const double sigma = Access::Sigma(*model)[0][0];
  for (std::size_t m = 0; m < 4; ++m) {
    const std::vector<double>& v = Access::Cdf(*model)[0][0][m];
    const std::size_t pos = m + 2;
    const double gauss = Phi((pos + 0.5) * 0.25, (m + 1) * mean, std::sqrt(m + 1.) * sigma);
    EXPECT_DOUBLE_EQ(v[pos], gauss) << "level " << m;
    EXPECT_LT(v[pos - 1], gauss) << "level " << m;
    EXPECT_GT(v[pos - 1], 0) << "level " << m;
    for (std::size_t j = pos; j + 1 < v.size(); ++j)
      EXPECT_EQ(v[j], Phi((j + 0.5) * 0.25, (m + 1) * mean, std::sqrt(m + 1.) * sigma));
  }
}

TEST(TabularTankResponse, PrintsOneDotPerEntryWhileConvolving)
{
  ::testing::internal::CaptureStdout();
  const auto model = Access::Build(Config(WriteData(SmallGrid()), 2, 0.5, kBuildAll));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "TabularTankResponse convolving....\n");
  // Built when needed, the tables come without progress.
  ::testing::internal::CaptureStdout();
  const auto lazy = Access::Build(Config(WriteData(SmallGrid()), 2));
  lazy->CDF(1, 0, 10, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

bool
SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(TabularTankResponse, TablesEqualThePlainConvolutionBitForBit)
{
  std::vector<Entry> grid = ShapedGrid(3, 2, 40);
  // A narrow peak with zeros on both sides: its tables are Gaussian from
  // the first bin and reach far into the upper tail where the CDF is 1.
  grid[0].fH.assign(40, 0.);
  grid[0].fH[1] = 1;
  grid[0].fH[2] = 3;
  grid[0].fH[3] = 1;
  grid[1].fH[0] = 0;
  const std::size_t nMuons = 12;
  const auto model = Build(grid, nMuons);
  for (std::size_t e = 0; e < grid.size(); ++e) {
    const std::size_t ix = e / 2, iy = e % 2;
    double mean = 0, sigma = 0;
    const auto plain = PlainLevels(grid[e].fH, 0.05, nMuons, mean, sigma);
    EXPECT_EQ(Access::Mean(*model)[ix][iy], mean);
    EXPECT_EQ(Access::Sigma(*model)[ix][iy], sigma);
    for (std::size_t m = 0; m < nMuons; ++m)
      EXPECT_TRUE(SameBits(Access::Cdf(*model)[ix][iy][m], plain[m])) << "node " << e << " level " << m;
  }
}

// Large counts whose many-muon sums still fit the double range, with a few
// tiny leading bins: the tables are the plain sums, whose low tail reaches
// far below the normal range of the histogram scaled to unit sum.
class LargeCountsInRange : public ::testing::TestWithParam<double> {};

TEST_P(LargeCountsInRange, GiveThePlainTablesBitForBit)
{
  const double total = GetParam();
  const std::size_t nMuons = 30;
  ASSERT_LT(std::log2(total) * nMuons, 1024);
  std::vector<Entry> grid;
  for (int ix = 0; ix < 2; ++ix) {
    std::vector<double> h(30, total / 27);
    h[0] = h[1] = h[2] = 1e-3 * (1 + ix);
    grid.push_back({10. * ix, 1, 0.05, h});
  }
  const auto model = Build(grid, nMuons);
  for (std::size_t ix = 0; ix < 2; ++ix) {
    double mean = 0, sigma = 0;
    const auto plain = PlainLevels(grid[ix].fH, 0.05, nMuons, mean, sigma);
    EXPECT_EQ(Access::Mean(*model)[ix][0], mean);
    EXPECT_EQ(Access::Sigma(*model)[ix][0], sigma);
    for (std::size_t m = 0; m < nMuons; ++m)
      EXPECT_TRUE(SameBits(Access::Cdf(*model)[ix][0][m], plain[m])) << "node " << ix << " level " << m;
  }
}

// 1e10^30 ≈ 2^997, 1.8e10^30 ≈ 2^1022: just below the largest double.
INSTANTIATE_TEST_SUITE_P(TabularTankResponse, LargeCountsInRange, ::testing::Values(1e10, 1.8e10));

TEST(TabularTankResponse, TablesDoNotDependOnTheThreadCount)
{
  // 7 x 2 = 14 entries: blocks of 14, 5 and 2 entries for 1, 3 and 8 threads.
  const std::vector<Entry> grid = ShapedGrid(7, 2, 30);
  const int saved = omp_get_max_threads();
  std::vector<Access::Pointer> models;
  for (const int threads : {1, 3, 8}) {
    omp_set_num_threads(threads);
    models.push_back(Build(grid, 10));
  }
  omp_set_num_threads(saved);
  const TankResponse& reference = *models.front();
  for (std::size_t k = 1; k < models.size(); ++k) {
    const TankResponse& other = *models[k];
    for (std::size_t ix = 0; ix < 7; ++ix)
      for (std::size_t iy = 0; iy < 2; ++iy) {
        EXPECT_EQ(std::memcmp(&Access::Mean(reference)[ix][iy], &Access::Mean(other)[ix][iy], sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&Access::Sigma(reference)[ix][iy], &Access::Sigma(other)[ix][iy], sizeof(double)), 0);
        for (std::size_t m = 0; m < 10; ++m)
          EXPECT_TRUE(SameBits(Access::Cdf(reference)[ix][iy][m], Access::Cdf(other)[ix][iy][m]))
              << ix << " " << iy << " " << m;
      }
  }
}

// Queries from many threads at once, each building the nodes it reads when
// it is the first to need them, while others build everything: every table
// must come out as the full build at construction has it, bit for bit, and
// a query must answer what it answers on the full build.
TEST(TabularTankResponse, TablesBuiltWhenNeededFromManyThreadsEqualTheFullBuildBitForBit)
{
  const int nx = 6, ny = 4;
  const std::size_t nMuons = 12;
  const std::vector<Entry> grid = ShapedGrid(nx, ny, 30);
  const auto full = Build(grid, nMuons, 0.5, kBuildAll);
  const auto lazy = Build(grid, nMuons);
  const auto query = [&](const TankResponse& model, const std::size_t cell, const unsigned long n,
                         const double offset) {
    const double theta = (60 + 4. * (cell / ny) + offset) * utl::degree;
    const double r = std::pow(10., 2 + 0.25 * (cell % ny) + offset / 10);
    return model.CDF(0.4 * n, theta, r, n) + model.PDF(0.4 * n, theta, r, n);
  };
  const auto askFromThreads = [&](const int threads, const bool buildAll) {
    std::vector<std::thread> team;
    for (int t = 0; t < threads; ++t)
      team.emplace_back([&, t] {
        if (buildAll && t % 4 == 0) {
          lazy->BuildAllTables();
          return;
        }
        std::mt19937 random(t);
        std::vector<std::size_t> cells(nx * ny);
        for (std::size_t c = 0; c < cells.size(); ++c)
          cells[c] = c;
        std::shuffle(cells.begin(), cells.end(), random);
        for (const std::size_t cell : cells) {
          const unsigned long n = 1 + random() % (buildAll ? nMuons : nMuons / 2);
          const double offset = (random() % 3) * 0.5;  // on a node, or between nodes
          const double expected = query(*full, cell, n, offset);
          const double actual = query(*lazy, cell, n, offset);
          EXPECT_EQ(std::memcmp(&expected, &actual, sizeof(double)), 0) << cell << " " << n;
        }
      });
    for (std::thread& thread : team)
      thread.join();
  };

  // Queries alone build only what they read: here up to half the levels.
  askFromThreads(16, false);
  const auto& asBuilt = Access::CdfAsBuilt(*lazy);
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy)
      for (std::size_t m = nMuons / 2; m < nMuons; ++m)
        EXPECT_TRUE(asBuilt[ix][iy][m].empty()) << ix << " " << iy << " " << m;

  ::testing::internal::CaptureStdout();
  askFromThreads(16, true);
  ::testing::internal::GetCapturedStdout();
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy) {
      EXPECT_EQ(std::memcmp(&Access::Mean(*full)[ix][iy], &Access::Mean(*lazy)[ix][iy], sizeof(double)), 0);
      EXPECT_EQ(std::memcmp(&Access::Sigma(*full)[ix][iy], &Access::Sigma(*lazy)[ix][iy], sizeof(double)), 0);
      for (std::size_t m = 0; m < nMuons; ++m)
        EXPECT_TRUE(SameBits(Access::Cdf(*full)[ix][iy][m], asBuilt[ix][iy][m])) << ix << " " << iy << " " << m;
    }
}

// Histogram totals of 2^bits whose 40th power leaves the double range: far
// beyond it (1e40), and just beyond, where only building the plain sums
// finds the overflow. The distribution must not care about the
// normalisation.
class HugeCounts : public ::testing::TestWithParam<double> {};

TEST_P(HugeCounts, DoNotOverflowTheManyMuonTables)
{
  std::vector<Entry> unit = ShapedGrid(2, 1, 20);
  std::vector<Entry> huge = unit;
  for (Entry& e : huge) {
    double sum = 0;
    for (const double h : e.fH)
      sum += h;
    for (double& h : e.fH)
      h *= std::exp2(GetParam()) / sum;
  }
  const auto a = Build(unit, 40);
  const auto b = Build(huge, 40);
  for (const unsigned long n : {1UL, 10UL, 40UL})
    for (const double s : {0.3, 1.0, 3.0}) {
      const double expected = a->CDF(s * n, 62 * utl::degree, 100, n);
      const double actual = b->CDF(s * n, 62 * utl::degree, 100, n);
      ASSERT_TRUE(std::isfinite(actual)) << n << " " << s;
      EXPECT_NEAR(actual, expected, 1e-12 * std::max(1., expected)) << n << " " << s;
    }
  // The single-muon vector's unread last element is what the unscaled sums
  // leave there (here the running sum of the histogram), not a scaled one.
  double mean = 0, sigma = 0;
  EXPECT_EQ(Access::Cdf(*b)[0][0][0].back(), PlainLevels(huge[0].fH, 0.05, 1, mean, sigma)[0].back());
}

INSTANTIATE_TEST_SUITE_P(TabularTankResponse, HugeCounts, ::testing::Values(133., 25.75));

TEST(TabularTankResponse, TinyCountsKeepTheirManyMuonTables)
{
  // (1e-11)^30 is below the double range: without scaling, the many-muon
  // densities would vanish and leave only the Gaussian.
  std::vector<Entry> unit = ShapedGrid(2, 1, 20);
  std::vector<Entry> tiny = unit;
  for (Entry& e : tiny)
    for (double& h : e.fH)
      h *= 1e-15;
  const auto a = Build(unit, 30);
  const auto b = Build(tiny, 30);
  for (const unsigned long n : {1UL, 10UL, 30UL})
    for (const double s : {0.3, 1.0, 3.0}) {
      const double expected = a->CDF(s * n, 62 * utl::degree, 100, n);
      EXPECT_NEAR(b->CDF(s * n, 62 * utl::degree, 100, n), expected, 1e-12 * std::max(1., expected)) << n << " " << s;
    }
  double mean = 0, sigma = 0;
  EXPECT_EQ(Access::Cdf(*b)[1][0][0].back(), PlainLevels(tiny[1].fH, 0.05, 1, mean, sigma)[0].back());
}

TEST(TabularTankResponse, TablesBeyondTheMachinesMemoryAreRefusedBeforeTheyAreAllocated)
{
  TabularTankResponseNS::DataFile file;
  file.fFileName = "nodes.xml";
  file.fEntries.resize(2);
  for (auto& entry : file.fEntries)
    entry.fPDF.assign(1000, 1.);
  // 30 levels of 1000 bins: 3.7 MB a node; 10^6 levels: 4·10^15 bytes a node.
  EXPECT_NO_THROW(TabularTankResponseNS::RequireTablesFitInMemory(file, 30, "config.xml:3: /NMuons"));
  try {
    TabularTankResponseNS::RequireTablesFitInMemory(file, 1000000, "config.xml:3: /NMuons");
    FAIL() << "no exception";
  } catch (const utl::InvalidConfigurationException& error) {
    const std::string what = error.what();
    EXPECT_EQ(what.rfind("config.xml:3: /NMuons: NMuons = 1000000 needs ", 0), 0u) << what;
    EXPECT_NE(what.find(" GB of tables for the data file nodes.xml, more than the machine's memory"), std::string::npos)
        << what;
  }
}

}  // namespace
