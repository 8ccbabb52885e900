// SPDX-License-Identifier: BSD-3-Clause
// Grid lookup of the tabulated tank simulator: cells, edge flags and
// nearest nodes.

#include "SimulatorData.h"

#include <reference/TankResponse/PlainSampler.h>

#include <TankResponse/Constants.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace tanksim_test {
namespace {

using namespace TabulatedTankSimulatorNS;

// Checks GetBin on the simulator loaded from table files in three ways: chosen points with their
// cells worked out, inputs that are not finite or name no particle, and a bulk comparison with
// plain::GetBin. The tests share one simulator, which Shared() builds on first use. Tables run row
// by row, with energy as the row and zenith as the column. Zenith is in degrees on the axes and in
// radians in the calls, so angles pass through Rad.
double
Rad(const double degrees)
{
  return degrees * M_PI / 180;
}

// ix and iy are the lower corner of the cell, while the nearest column and row name a node. A cell
// needs a node above it, so the last nodes, column 18 and row 30, belong to the cell at 17 and 29.
struct LookupCase {
  const char* what;
  int itype;
  double lke;
  double thetaDeg;
  int ix, iy;
  bool outside;
  int nearestColumn, nearestRow;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's text in failure
// messages instead of its raw bytes.
void
PrintTo(const LookupCase& c, std::ostream* os)
{
  *os << c.what;
}

class GetBinCase : public testing::TestWithParam<LookupCase> {};

TEST_P(GetBinCase, GivesCellFlagAndNearestNode)
{
  const LookupCase& c = GetParam();
  const TankResponse& sim = *Shared().loaded;
  const plain::Axes grid = plain::AxesOf(c.itype);
  // A muon node holds two records, the one without decay first, so its index is doubled.
  const int factor = c.itype == 0 ? 2 : 1;
  // Neither -7 nor the inverted flag can pass the checks below, so GetBin has to write all of them
  // itself.
  int bins[4] = {-7, -7, -7, -7};
  bool flag = !c.outside;
  const int nearest = sim.GetBin(c.lke, Rad(c.thetaDeg), c.itype, bins, flag);
  EXPECT_EQ(flag, c.outside);
  // The energy neighbour comes before the zenith neighbour. With 19 columns, the photon cell at
  // column 4, row 15 gives 289, 308, 290 and 309.
  EXPECT_EQ(bins[0], factor * (c.iy * grid.nx + c.ix));
  EXPECT_EQ(bins[1], factor * ((c.iy + 1) * grid.nx + c.ix));
  EXPECT_EQ(bins[2], factor * (c.iy * grid.nx + c.ix + 1));
  EXPECT_EQ(bins[3], factor * ((c.iy + 1) * grid.nx + c.ix + 1));
  EXPECT_EQ(nearest, factor * (c.nearestRow * grid.nx + c.nearestColumn));
}

// Nodes 0 and 12 degrees are neighbours, so 6 degrees is a tie and must give column 0.
INSTANTIATE_TEST_SUITE_P(Points, GetBinCase,
                         testing::Values(
                             // On the last nodes of both axes: the last cell, flagged.
                             LookupCase{"last nodes", 1, 2.0, 88, 17, 29, true, 18, 30},
                             LookupCase{"last muon nodes", 0, 3.40, 88, 17, 27, true, 18, 28},
                             // An inner node starts its cell.
                             LookupCase{"inner node", 2, -1.0, 45, 4, 15, false, 4, 15},
                             LookupCase{"inner muon node", 0, -1.85, 12, 1, 1, false, 1, 1},
                             // Below both grids: first cell, flagged, nearest the first nodes.
                             LookupCase{"below", 1, -4.5, -3, 0, 0, true, 0, 0},
                             // Above: last cell, nearest the last nodes.
                             LookupCase{"above", 2, 2.7, 95, 17, 29, true, 18, 30},
                             // Halfway in degrees: the lower node wins.
                             LookupCase{"halfway 6 deg", 1, -2.0, 6, 0, 10, false, 0, 10},
                             LookupCase{"halfway 18.5 deg", 2, 0.1, 18.5, 1, 20, false, 1, 20},
                             LookupCase{"halfway 71 deg", 0, 1.15, 71, 9, 20, false, 9, 20},
                             LookupCase{"halfway 79 deg", 0, 1.45, 79, 13, 21, false, 13, 21},
                             // Inside, nearer the upper nodes.
                             LookupCase{"nearer upper", 0, 1.5, 87.5, 17, 21, false, 18, 22}),
                         [](const testing::TestParamInfo<LookupCase>& testCase) {
                           // Test names may hold only letters, digits and underscores, so "halfway
                           // 18.5 deg" becomes halfway_18_5_deg. Two cases must still differ after
                           // this replacement.
                           std::string name = testCase.param.what;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch)))
                               ch = '_';
                           return name;
                         });

TEST(GetBin, NonFiniteInputHasNoNearestNode)
{
  const TankResponse& sim = *Shared().loaded;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The finite partner of each pair lies inside the grid, so the flag and the -1 come from the
  // other value alone.
  const double points[][2] = {{nan, 0.5}, {0.0, nan}, {inf, 0.5}, {-inf, 0.5}, {0.0, inf}, {0.0, -inf}};
  for (int itype = 0; itype < 3; ++itype)
    for (const auto& p : points) {
      int bins[4];
      bool flag = false;
      EXPECT_EQ(sim.GetBin(p[0], p[1], itype, bins, flag), -1) << p[0] << " " << p[1];
      EXPECT_TRUE(flag);
      // The corners must be valid table indices even when there is no nearest node.
      for (const int b : bins) {
        EXPECT_GE(b, 0);
        EXPECT_LT(b, static_cast<int>(sim.GetTable(itype).size()));
      }
    }
}

TEST(GetBin, MuonIndicesAreEven)
{
  const TankResponse& sim = *Shared().loaded;
  std::mt19937_64 engine(3);
  // The ranges run past the grid, whose last muon node is at 3.40 and 88 degrees, so edge cells
  // are covered too.
  std::uniform_real_distribution<double> lke(-3, 4.5), theta(-0.2, 1.7);
  for (int k = 0; k < 2000; ++k) {
    int bins[4];
    bool flag = false;
    const int nearest = sim.GetBin(lke(engine), theta(engine), 0, bins, flag);
    EXPECT_EQ(nearest % 2, 0);
    for (const int b : bins)
      EXPECT_EQ(b % 2, 0);
  }
}

TEST(GetBin, BisectionAgreesWithLinearScans)
{
  const TankResponse& sim = *Shared().loaded;
  std::mt19937_64 engine(11);
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes grid = plain::AxesOf(itype);
    std::vector<std::pair<double, double>> points;
    // Every node, every midpoint and its neighbours in the last bit.
    for (int j = 0; j < grid.ny; ++j)
      for (int i = 0; i < grid.nx; ++i) {
        const double l = grid.lke[j];
        const double t = Rad(grid.theta[i]);
        points.push_back({l, t});
        // The 10 and -10 only set the direction of a step of one representable value. Such steps
        // catch a comparison that takes the wrong side at a node.
        points.push_back({std::nextafter(l, -10), std::nextafter(t, -10)});
        points.push_back({std::nextafter(l, 10), std::nextafter(t, 10)});
        if (j + 1 < grid.ny && i + 1 < grid.nx)
          points.push_back({(l + grid.lke[j + 1]) / 2, Rad((grid.theta[i] + grid.theta[i + 1]) / 2)});
      }
    std::uniform_real_distribution<double> lke(grid.lke[0] - 2, grid.lke[grid.ny - 1] + 2), theta(-0.5, 2);
    for (int k = 0; k < 5000; ++k)
      points.push_back({lke(engine), theta(engine)});
    points.push_back({1e12, 1e12});
    points.push_back({-1e9, -1e9});
    for (const auto& [l, t] : points) {
      int fast[4], slow[4];
      // The flags start out different, so they agree only if at least one function writes its own.
      bool fastFlag = false, slowFlag = true;
      const int a = sim.GetBin(l, t, itype, fast, fastFlag);
      const int b = plain::GetBin(l, t, itype, slow, slowFlag);
      ASSERT_EQ(a, b) << itype << " " << l << " " << t;
      ASSERT_EQ(fastFlag, slowFlag);
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(fast[c], slow[c]);
    }
  }
}

TEST(GetBin, UnknownParticleThrowsNamingCodeAndPlace)
{
  const TankResponse& sim = *Shared().loaded;
  int bins[4];
  bool flag = false;
  try {
    // The valid codes are 0 to 2, so 3 is the first one past them.
    sim.GetBin(0, 0, 3, bins, flag);
    FAIL() << "no exception";
  } catch (const std::logic_error& error) {
    const std::string text = error.what();
    // Searching backwards from position 0 can match only at the start of the text, so this is a
    // prefix check.
    EXPECT_EQ(text.rfind("Unknown particle type (3) in GetBin at ", 0), 0u) << text;
    EXPECT_NE(text.find("TankResponse.cc:"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace tanksim_test
