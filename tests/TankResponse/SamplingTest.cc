// SPDX-License-Identifier: BSD-3-Clause
// Photoelectron sampling of the tabulated tank simulator: signal at a
// fraction, sampling and means over the grid, muon decay, Michel electrons.

#include "SimulatorData.h"
#include "TableFiles.h"

#include <reference/TankResponse/PlainSampler.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace tanksim_test {
namespace {

using TabulatedTankSimulatorNS::PeCDF;

// Checks GetPe, GetPeDecay and their helpers against values worked out by hand, and GetPe also
// against the slower plain::GetPe with exact equality. Most tests use the shared simulator through
// Sim(); the others load spoilt photon tables or build from a single Geant4 file. GetPe takes an
// energy in GeV, a zenith in radians and a number f: strictly between 0 and 1 it draws a sample,
// and exactly -100 asks for the mean. It also reports through two flags whether the muon decayed
// and whether the point lay outside the grid.
const TankResponse&
Sim()
{
  return *Shared().loaded;
}

double
Rad(const double degrees)
{
  return degrees * M_PI / 180;
}

// The line GetPe prints when a cell's corners have no entries in either
// branch: particle type, zenith [deg] and log10 of the energy [GeV].
std::string
EmptyCornersWarning(const int itype, const double thetaDeg, const double lke)
{
  // Tests compare this text whole, so the padding and the blank before the line end count: 0.3
  // prints as " 0.30".
  char text[256];
  std::snprintf(
      text, sizeof text,
      "Warning: one of the bins needed to interpolate have no entries, in both branches, Particle : %d  theta "
      "%5.2lf log(ke) %5.2lf \n",
      itype, thetaDeg, lke);
  return text;
}

// Counts 0 to 9 fill the first ten places of a record, and the high points start at index 10.
// GetSignalBin works on the high part, so the low fractions are simply 1 here.
PeCDF
WithHighPoints(const std::vector<std::pair<int, double>>& high)
{
  PeCDF r;
  r.mean = 33.5;
  for (int c = 0; c < 10; ++c)
    r.cdf.emplace_back(c, 1.0);
  r.cdf.insert(r.cdf.end(), high.begin(), high.end());
  return r;
}

TEST(Interpolate, IsTheStraightLineAndExtrapolates)
{
  // The slope is 5 per unit, so x = 5 gives 10 + 4 * 5 = 30 and x = -1 gives 10 - 2 * 5 = 0.
  const double x[2] = {1, 3};
  const double y[2] = {10, 20};
  EXPECT_DOUBLE_EQ(Sim().Interpolate(x, y, 2), 15);
  EXPECT_DOUBLE_EQ(Sim().Interpolate(x, y, 5), 30);
  EXPECT_DOUBLE_EQ(Sim().Interpolate(x, y, -1), 0);
}

TEST(GetSignalBin, RecordWithOnlyLowPointsGivesTen)
{
  const PeCDF r = WithHighPoints({});
  for (const double f : {0.0, 0.3, 0.999, 1.0})
    EXPECT_EQ(Sim().GetSignalBin(f, r), 10);
  // -100 asks for the record's mean, which needs no high points.
  EXPECT_EQ(Sim().GetSignalBin(-100, r), 33.5);
}

TEST(GetSignalBin, InterpolatesBetweenThePointsAroundTheFraction)
{
  // A fraction of 0.3 lies 0.05 into the segment from 20 to 40 and gives 24. At 0.9 the segment
  // from 20 to 40 is not used either: the one from 40 to 60 is extended to 72, where the last
  // segment's own line would give 84.
  const PeCDF r = WithHighPoints({{20, 0.25}, {40, 0.5}, {60, 0.75}, {100, 1.0}});
  const struct {
    double f, expected;
  } cases[] = {
      {0.1, 9 + 0.1 * (20 - 9) / 0.25},  // below the first point: from 9
      {0.0, 9},                          //
      {0.25, 20 + 0 * 20},               // on a point: the next segment starts there
      {0.3, 20 + 0.05 * 20 / 0.25},      //
      {0.6, 40 + 0.1 * 20 / 0.25},       //
      {0.9, 40 + 0.4 * 20 / 0.25},       // last segment: the one before, extrapolated
      {1.0, 40 + 0.5 * 20 / 0.25},       // at the last fraction: likewise
  };
  for (const auto& c : cases)
    EXPECT_NEAR(Sim().GetSignalBin(c.f, r), c.expected, 1e-12) << c.f;
  EXPECT_EQ(Sim().GetSignalBin(-100, r), 33.5);
}

TEST(GetSignalBin, TwoHighPointsUseTheirOwnLastSegment)
{
  // With two high points the last segment is used as it is: 0.75 is halfway from 20 to 60 and
  // gives 40.
  const PeCDF r = WithHighPoints({{20, 0.5}, {60, 1.0}});
  EXPECT_NEAR(Sim().GetSignalBin(0.75, r), 40, 1e-12);
  EXPECT_NEAR(Sim().GetSignalBin(1.0, r), 60, 1e-12);
  // A record cut short (last fraction below the request): no read past it.
  const PeCDF shortRecord = WithHighPoints({{20, 0.2}, {40, 0.4}, {60, 0.5}});
  // The request lies past the last fraction, so the segment before the last, from 20 to 40, is
  // extended to 70.
  EXPECT_NEAR(Sim().GetSignalBin(0.7, shortRecord), 20 + 0.5 * 20 / 0.2, 1e-12);
  const PeCDF onePoint = WithHighPoints({{30, 0.5}});
  // A single high point leaves one segment, from 9 at fraction 0 to 30 at 0.5, which extends to
  // 40.5.
  EXPECT_NEAR(Sim().GetSignalBin(0.75, onePoint), 9 + 0.75 * 21 / 0.5, 1e-12);
}

TEST(GetPe, RandomNumbersOutsideTheOpenIntervalGiveZero)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int itype = 0; itype < 3; ++itype)
    for (const double f : {0.0, 1.0, 1.5, -5.0, -99.99, nan}) {
      // decay starts true, so the call has to clear it even when it returns zero. Among the
      // numbers, -99.99 must not be taken for the mean request -100.
      bool decay = true, outside = false;
      EXPECT_EQ(Sim().GetPe(1.0, 0.3, itype, f, decay, outside), 0) << itype << " " << f;
      EXPECT_FALSE(decay);
    }
}

TEST(GetPe, UnknownParticlesAndUnusableEnergiesGiveZeroSilently)
{
  bool decay = false, outside = false;
  // The first use builds the shared data, and Quietly captures standard output while doing so.
  // GoogleTest allows one such capture at a time, so the data must exist before the capture below
  // starts.
  Sim();
  testing::internal::CaptureStdout();
  EXPECT_EQ(Sim().GetPe(1.0, 0.3, 3, 0.5, decay, outside), 0);
  EXPECT_EQ(Sim().GetPe(1.0, 0.3, -1, -100, decay, outside), 0);
  for (const double ke : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    // Reset for each energy, so that every one has to raise the flag by itself. The logarithm of
    // each of them is infinite or not a number, which has no place on the energy axis.
    outside = false;
    EXPECT_EQ(Sim().GetPe(ke, 0.3, 1, 0.5, decay, outside), 0) << ke;
    EXPECT_TRUE(outside);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GetPe, MeanOnANodeIsTheNodeMean)
{
  // The mean signal of a Michel electron, converted from VEM to photoelectrons.
  const double kMichel = 0.134 / TankResponse::VEMperPE;
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes grid = plain::AxesOf(itype);
    const auto& table = Sim().GetTable(itype);
    for (const int j : {3, 12, grid.ny - 2})
      for (const int i : {0, 5, 17}) {
        // The chosen nodes stay off the last row and column, because a point on the last nodes is
        // flagged as outside.
        const int k = (itype == 0 ? 2 : 1) * (j * grid.nx + i);
        bool decay = true, outside = true;
        const double mean = Sim().GetPe(std::pow(10.0, grid.lke[j]), Rad(grid.theta[i]), itype, -100, decay, outside);
        const double p = table[k].probDecay;
        // The decaying share p enters with the Michel mean, not with the mean of the node's decay
        // record. For example, p = 1/6 takes five sixths of the node mean and one sixth of
        // 22.0564.
        const double expected = (1 - p) * table[k].mean + p * kMichel;
        EXPECT_NEAR(mean, expected, 1e-9 * expected) << itype << " " << j << " " << i;
        EXPECT_FALSE(decay);
        EXPECT_FALSE(outside);
      }
  }
  EXPECT_NEAR(kMichel, 22.0564, 1e-4);
}

TEST(GetPe, MeanIsNotRounded)
{
  bool decay = false, outside = false;
  const double mean = Sim().GetPe(0.7, 0.4, 2, -100, decay, outside);
  EXPECT_NE(mean, std::round(mean));
}

TEST(GetPe, AboveTheLastEnergyExtrapolatesTheLastTwoRowsAndFlagsIt)
{
  const auto& table = Sim().GetTable(1);
  const double low = table[29 * 19].mean;   // lke 1.8, 0 deg
  const double high = table[30 * 19].mean;  // lke 2.0, 0 deg
  const double lke = 2.3;
  // The line runs through the logarithms of the means, not the means. From 1.8 to 2.3 is 2.5 steps
  // of 0.2, so the result is low * (high / low)^2.5.
  const double expected = std::pow(10.0, std::log10(low) + (lke - 1.8) * (std::log10(high) - std::log10(low)) / 0.2);
  bool decay = false, outside = false;
  const double mean = Sim().GetPe(std::pow(10.0, lke), 0, 1, -100, decay, outside);
  EXPECT_TRUE(outside);
  EXPECT_NEAR(mean, expected, 1e-9 * expected);
  EXPECT_GT(mean, high);
  // Samples there are whole numbers and flagged too.
  outside = false;
  const double sample = Sim().GetPe(std::pow(10.0, lke), 0, 1, 0.5, decay, outside);
  EXPECT_TRUE(outside);
  EXPECT_EQ(sample, std::round(sample));
}

TEST(GetPe, MuonDecaysJustBelowItsDecayProbabilityNotJustAbove)
{
  const int j = 2, i = 4;  // lke -1.70, 45 deg: 30/3 = 10 of 60 decay
  const auto& table = Sim().GetTable(0);
  // The even index is the node's record without decay, which also carries the decay probability.
  const int k = 2 * (j * 19 + i);
  const double p = table[k].probDecay;
  ASSERT_NEAR(p, 10.0 / 60, 1e-15);
  const double ke = std::pow(10.0, TabulatedTankSimulatorNS::lKE_Muon[j]);
  bool decay = false, outside = false;
  // The margin of 1e-9 is wide enough for rounding in the energy's trip through a power and a
  // logarithm, yet narrow enough to pin the threshold.
  Sim().GetPe(ke, Rad(45), 0, p * (1 - 1e-9), decay, outside);
  EXPECT_TRUE(decay);
  Sim().GetPe(ke, Rad(45), 0, p * (1 + 1e-9), decay, outside);
  EXPECT_FALSE(decay);
  // Decaying muons of the fixture never have fewer than 10 photoelectrons.
  const double decayed = Sim().GetPe(ke, Rad(45), 0, p * 0.5, decay, outside);
  EXPECT_TRUE(decay);
  // The limit is 9 and not 10 because GetSignalBin starts its first segment at 9, so a small
  // fraction can round to that.
  EXPECT_GE(decayed, 9);
}

TEST(GetPe, AllLowNodeGivesTheCountOfItsLowDistribution)
{
  // Electrons at 1 MeV and 0 deg give fewer than 10 photoelectrons each.
  const PeCDF& node = Sim().GetTable(1).at(0);
  // With the whole probability below the cut, no f can reach the high part, and the low points
  // alone decide the count.
  ASSERT_EQ(node.probCut, 1.0);
  ASSERT_EQ(node.cdf.size(), 10u);
  for (const double f : {0.01, 0.2, 0.45, 0.7, 0.93, 0.999}) {
    // The count is the first one whose running sum exceeds f. If the sums began 0.6 and 0.9, f =
    // 0.7 would give 1.
    int expected = 0;
    while (expected < 10 && !(node.cdf[expected].second > f))
      ++expected;
    bool decay = false, outside = false;
    EXPECT_EQ(Sim().GetPe(1e-3, 0, 1, f, decay, outside), expected) << f;
  }
}

TEST(GetPe, SamplesAreWholeAndLowRegionGivesZeroToNine)
{
  std::mt19937_64 engine(5);
  std::uniform_real_distribution<double> u(0, 1);
  int low = 0;
  for (int k = 0; k < 2000; ++k) {
    bool decay = false, outside = false;
    const double pe = Sim().GetPe(std::pow(10.0, -2.5 + 2 * u(engine)), 1.4 * u(engine), 2, u(engine), decay, outside);
    EXPECT_EQ(pe, std::round(pe));
    EXPECT_GE(pe, 0);
    low += pe < 10;
  }
  // Makes sure that the chosen energies reach the low region at all; otherwise the loop would say
  // nothing about it.
  EXPECT_GT(low, 0);
}

TEST(GetPe, AgreesExactlyWithThePlainScans)
{
  std::mt19937_64 engine(17);
  std::uniform_real_distribution<double> u(0, 1);
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes grid = plain::AxesOf(itype);
    // Energies go 0.3 past both ends of the axis, and zeniths run from -0.05 to 1.6 rad, so that
    // extrapolation is compared as well.
    const double lo = grid.lke[0] - 0.3, hi = grid.lke[grid.ny - 1] + 0.3;
    for (int k = 0; k < 20000; ++k) {
      const double ke = std::pow(10.0, lo + (hi - lo) * u(engine));
      const double theta = -0.05 + 1.65 * u(engine);
      // Every tenth call asks for the mean, so both paths through GetPe are compared.
      const double f = k % 10 == 0 ? -100 : u(engine);
      bool d1 = false, o1 = false, d2 = true, o2 = true;
      const double fast = Sim().GetPe(ke, theta, itype, f, d1, o1);
      const double slow = plain::GetPe(Sim(), ke, theta, itype, f, d2, o2);
      // No tolerance is given, so a faster method in GetPe must still arrive at the very same
      // double as the plain scan.
      ASSERT_EQ(fast, slow) << itype << " " << ke << " " << theta << " " << f;
      ASSERT_EQ(d1, d2);
      ASSERT_EQ(o1, o2);
    }
  }
}

// A data directory whose photon table has hand-made faults.
struct SpoiltPhotons {
  // Declared before the simulator, so the folder exists before the tables are loaded and is
  // removed only after the simulator is gone.
  TempDir dir;
  std::unique_ptr<TankResponse> sim;
  explicit SpoiltPhotons(const std::function<void(std::size_t, HeaderFields&)>& spoil)
  {
    CopyTables(dir.GetPath());
    // Taken from the built simulator, whose values have not yet been through the text format.
    const auto& gamma = Shared().built->GetTable(2);
    WriteText(TablePath(dir.GetPath(), 2), TableText(gamma, InOrder(gamma.size()), " ", spoil));
    // The photon file must be in place by now, since the constructor reads it. The hook has
    // finished its work by then, so a lambda may capture a test's locals by reference.
    sim = Quietly(false, dir.GetPath().string());
  }
};

TEST(GetPe, CornerWithoutLowPointsIsTreatedAsEmpty)
{
  // Node lke 0.0, 25 deg keeps its entries but loses every point.
  const std::size_t broken = 20 * 19 + 2;
  SpoiltPhotons data([&](const std::size_t k, HeaderFields& h) {
    if (k == broken) {
      // The count is changed together with the points, so the record stays consistent and its only
      // fault is having none.
      h.nbins = "0";
      h.points.clear();
    }
  });
  bool decay = false, outside = false;
  testing::internal::CaptureStdout();
  // At 1.2 GeV, a logarithm of about 0.08, and 20 degrees, the cell has the spoilt node as a
  // corner. One such corner is enough to make both the sample and the mean zero.
  EXPECT_EQ(data.sim->GetPe(1.2, Rad(20), 2, 0.5, decay, outside), 0);
  EXPECT_EQ(data.sim->GetPe(1.2, Rad(20), 2, -100, decay, outside), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string expected = EmptyCornersWarning(2, 20.0, std::log10(1.2));
  // Each of the two calls prints the warning once.
  EXPECT_EQ(printed, expected + expected);
}

TEST(GetPe, HighPartCutShortOrOutOfOrderIsSampledWithinItsPoints)
{
  // Row 20 is the energy node at 0.0 and column 2 the zenith node at 25 degrees.
  const std::size_t broken = 20 * 19 + 2;
  SpoiltPhotons data([&](const std::size_t k, HeaderFields& h) {
    if (k == broken && h.points.size() > 12) {
      // Ten low points and two high ones remain.
      h.points.resize(12);  // last high fraction well below 1
      h.nbins = "12";
    }
    // One row further is the next energy at the same zenith, so a single cell can have both spoilt
    // records as corners.
    if (k == broken + 19 && h.points.size() > 13)
      std::swap(h.points[11], h.points[12]);  // fractions out of order
  });
  std::mt19937_64 engine(8);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 3000; ++k) {
    // The energies and the zeniths below are spread around the two spoilt nodes, so that many
    // samples use them.
    const double ke = std::pow(10.0, -0.2 + 0.6 * u(engine));
    const double theta = Rad(12 + 30 * u(engine));
    const double f = u(engine);
    bool d1 = false, o1 = false, d2 = false, o2 = false;
    const double fast = data.sim->GetPe(ke, theta, 2, f, d1, o1);
    ASSERT_TRUE(std::isfinite(fast));
    ASSERT_EQ(fast, plain::GetPe(*data.sim, ke, theta, 2, f, d2, o2));
  }
}

TEST(GetPe, AgreesExactlyWithThePlainScansOnLongCDFs)
{
  // 300 high points per record, as large Geant4 runs give; one record out
  // of order and one whose last fraction stays below 1.
  SpoiltPhotons data([](const std::size_t k, HeaderFields& h) {
    h.points.resize(10);
    for (int p = 1; p <= 300; ++p) {
      // The division is between integers. For k = 0 the last count is 10 + 300 + 9000 = 9310,
      // while for k = 29 it is 2617, so neighbouring corners differ clearly.
      const int count = 10 + p + p * p / static_cast<int>(10 + k % 30);  // curved, so order matters
      h.points.push_back(std::to_string(count) + " " + Fmt("%e", p / 300.0));
    }
    if (k == 20 * 19 + 2)
      std::swap(h.points[100], h.points[200]);
    // Of the high points 190 remain, so the last fraction is 190/300, about 0.63, and larger
    // requests run past the end.
    if (k == 21 * 19 + 2)
      h.points.resize(200);
    // Set last, so that the count includes the points just cut away.
    h.nbins = std::to_string(h.points.size());
  });
  std::mt19937_64 engine(23);
  std::uniform_real_distribution<double> u(0, 1);
  for (int k = 0; k < 20000; ++k) {
    const bool near = k % 2 == 0;  // half of them around the spoilt records
    const double ke = std::pow(10.0, near ? -0.2 + 0.6 * u(engine) : -4.2 + 6.4 * u(engine));
    const double theta = near ? Rad(12 + 30 * u(engine)) : 1.6 * u(engine);
    const double f = k % 7 == 0 ? -100 : u(engine);
    bool d1 = false, o1 = false, d2 = true, o2 = true;
    const double fast = data.sim->GetPe(ke, theta, 2, f, d1, o1);
    ASSERT_EQ(fast, plain::GetPe(*data.sim, ke, theta, 2, f, d2, o2)) << ke << " " << theta << " " << f;
    ASSERT_EQ(o1, o2);
  }
}

TEST(GetPe, SampleOnAHalfIsRoundedAsTheLibraryPowersGiveIt)
{
  // Every photon record alike and without a cut: at f = 0.5 each corner's
  // signal is 10.5, so the fast powers cannot tell which way it rounds and
  // the library's decide.
  SpoiltPhotons data([](const std::size_t, HeaderFields& h) {
    // With no probability below the cut, f = 0.5 goes to the high part.
    h.nentriesCut = "0";
    h.probCut = Fmt("%e", 0.);
    h.points.resize(10);
    h.points.push_back("10 2.500000e-01");
    h.points.push_back("11 7.500000e-01");
    // This third point keeps the segment from 10 to 11 from being the last one, so that 0.5 lies
    // halfway along it and gives 10.5.
    h.points.push_back("14 1.000000e+00");
    h.nbins = std::to_string(h.points.size());
  });
  // The round trip through the logarithm may end a last bit below or above 10.5, giving 10 or 11.
  // The expected value therefore comes from the same library calls instead of a fixed number.
  const double expected = std::round(std::pow(10.0, std::log10(10.5)));
  for (const double ke : {0.9, 1.2, 2.0})
    for (const double thetaDeg : {15., 30., 40.}) {
      bool d1 = false, o1 = false, d2 = false, o2 = false;
      EXPECT_EQ(data.sim->GetPe(ke, Rad(thetaDeg), 2, 0.5, d1, o1), expected) << ke << " " << thetaDeg;
      EXPECT_EQ(plain::GetPe(*data.sim, ke, Rad(thetaDeg), 2, 0.5, d2, o2), expected);
    }
}

TEST(GetPe, EmptyCornerWarnsAndGivesZero)
{
  // Only one muon node has entries: its neighbours' cells have empty corners.
  TempDir dir;
  WriteG4File(dir.GetPath(), 0, 0.25, 45, NodeEntries(0, 15, 4));
  // Build mode makes the tables from this one file, and Quietly swallows what is printed on the
  // way. The capture below thus holds the warning of GetPe alone.
  const auto sim = Quietly(true, dir.GetPath().string());
  bool decay = false, outside = false;
  testing::internal::CaptureStdout();
  // The point lies just past the filled node in both directions, so that node is the cell's lower
  // corner and the others are empty.
  EXPECT_EQ(sim->GetPe(std::pow(10.0, 0.3), Rad(50), 0, 0.5, decay, outside), 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, EmptyCornersWarning(0, 50.0, 0.3));
}

TEST(GetPeDecay, MeanIsTheMichelMeanAtAnyZenith)
{
  // 3.0 rad is about 172 degrees, far outside the grid, and still gives the same constant.
  for (const double theta : {0.0, 0.7, 1.5, 3.0})
    EXPECT_EQ(Sim().GetPeDecay(-100, theta), 22.0564);
}

TEST(GetPeDecay, NumbersOnNoIntervalGiveZero)
{
  Sim();
  testing::internal::CaptureStdout();
  // 1 lies above the last running sum; 0.0005 is the first boundary, 0 the start.
  for (const double rnd : {1.0, 0.0005, 0.0, -0.1, 1.1, std::nan("")})
    EXPECT_EQ(Sim().GetPeDecay(rnd, 0.5), 0) << rnd;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GetPeDecay, SamplesThePhotonTablesAtTheSpectrumEnergy)
{
  // 0.5 falls in the interval 36 to 39 MeV: sums 0.4334 and 0.5217.
  using TabulatedTankSimulatorNS::MeV_Michel;
  using TabulatedTankSimulatorNS::Prob_Michel;
  double below = 0;
  int i = 0;
  // The loop stops at the first interval whose upper sum reaches 0.5, with below holding the sum
  // before it.
  while (below + Prob_Michel[i + 1] < 0.5) {
    below += Prob_Michel[i + 1];
    ++i;
  }
  ASSERT_EQ(i, 12);
  const double above = below + Prob_Michel[i + 1];
  // The share of the interval passed is 0.0666 / 0.0883, about 0.754, so the energy is 36 + 0.754
  // * 3, about 38.3 MeV.
  const double energy = MeV_Michel[i] + (0.5 - below) * (MeV_Michel[i + 1] - MeV_Michel[i]) / (above - below);
  // The same share serves again as the random number of the photon sample, so a single number
  // fixes both the energy and the signal.
  const double rescaled = (0.5 - below) / (above - below);
  bool decay = false, outside = false;
  // The spectrum is in MeV and GetPe takes GeV; type 2 selects the photon table.
  const double expected = Sim().GetPe(energy / 1000, 0.6, 2, rescaled, decay, outside);
  EXPECT_EQ(Sim().GetPeDecay(0.5, 0.6), expected);
  // Across many numbers the decay electron is a photon sample, never an electron one.
  std::mt19937_64 engine(2);
  // Stays clear of the ends, where GetPeDecay gives zero.
  std::uniform_real_distribution<double> u(0.001, 0.999);
  double sum = 0;
  for (int k = 0; k < 2000; ++k)
    sum += Sim().GetPeDecay(u(engine), 0.6);
  EXPECT_GT(sum / 2000, 0);
}

}  // namespace
}  // namespace tanksim_test
