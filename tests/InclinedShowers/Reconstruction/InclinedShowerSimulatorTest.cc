/*
 * Checks simulated showers on a triangular grid of stations 1500 m apart, using a simple muon
 * profile whose values the tests can compute themselves. The helper builds a new simulator for
 * each call, so two calls share nothing but their arguments, and equal seeds can be compared event
 * by event. The tests cover reproducibility, the choice and order of stations, the electromagnetic
 * share of the signal, and the errors for bad arguments or a search that finds no end.
 */
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>

#include "ReconstructionTestSupport.h"

#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

constexpr double kTheta = 75 * utl::degree;
constexpr double kPhi = 30 * utl::degree;
constexpr double kRowStep = 1299.0381056766579;  // 1500 √3 / 2

// Muons falling with the shower-plane distance, 0.01 at about 6 km.
double
Nu(const double dx, const double dy)
{
  // Falls to 0.01 at 700 ln 5000 ≈ 5962 m, the edge that decides which stations an event holds.
  return 50 * std::exp(-tls::rPerpendicular(dx, dy, kTheta, kPhi) / 700);
}

std::vector<tls::InclinedEvent>
Simulate(const std::size_t events, const std::uint64_t seed, tls::VEMComponent* const em = nullptr,
         const double n19 = 1)
{
  recotest::FunctionMuonProfile profile(Nu);
  tls::InclinedShowerSimulator simulator(recotest::SimpleTank(), profile, em);
  return simulator.Simulate(kTheta, kPhi, n19, 3, events, seed);
}

// Compares exactly, without tolerance, since the same seed must repeat the same arithmetic. The
// size check is fatal because the loop indexes both station lists.
void
ExpectSameEvents(const tls::InclinedEvent& a, const tls::InclinedEvent& b)
{
  EXPECT_EQ(a.fCoreTrueX, b.fCoreTrueX);
  EXPECT_EQ(a.fCoreTrueY, b.fCoreTrueY);
  ASSERT_EQ(a.fStations.size(), b.fStations.size());
  for (std::size_t i = 0; i < a.fStations.size(); ++i) {
    EXPECT_EQ(a.fStations[i].fX, b.fStations[i].fX);
    EXPECT_EQ(a.fStations[i].fY, b.fStations[i].fY);
    EXPECT_EQ(a.fStations[i].fSignal, b.fStations[i].fSignal);
  }
}

TEST(InclinedShowerSimulator, ASeedGivesTheSameEventsWhateverFollows)
{
  // Asking for more events must not alter the earlier ones, so the first three of five equal a run
  // of three.
  const auto five = Simulate(5, 42);
  const auto three = Simulate(3, 42);
  for (std::size_t k = 0; k < three.size(); ++k)
    ExpectSameEvents(five[k], three[k]);
  EXPECT_NE(Simulate(1, 43)[0].fCoreTrueX, five[0].fCoreTrueX);
}

TEST(InclinedShowerSimulator, TheFirstCoreOfSeedZeroIsPinned)
{
  // From the standard's mt19937_64: a machine or library that draws other
  // numbers would give other events.
  const tls::InclinedEvent event = Simulate(1, 0)[0];
  EXPECT_DOUBLE_EQ(event.fCoreTrueX, 1266.2010477219369);
  EXPECT_DOUBLE_EQ(event.fCoreTrueY, 10.203672002954342);
  EXPECT_EQ(event.fN19True, 1);
  EXPECT_EQ(event.fThreshold, 3);
}

TEST(InclinedShowerSimulator, TheEventHoldsExactlyTheGridStationsWithEnoughMuonsInRowOrder)
{
  for (const tls::InclinedEvent& event : Simulate(4, 7)) {
    // The core lies in the triangle (0, 0), (1500, 0), (750, 1299).
    EXPECT_GE(event.fCoreTrueY, 0);
    // The left and right sides of the triangle; the 1e-9 allows for rounding on an edge.
    EXPECT_LE(event.fCoreTrueY, std::sqrt(3.) * event.fCoreTrueX + 1e-9);
    EXPECT_LE(event.fCoreTrueY, std::sqrt(3.) * (1500 - event.fCoreTrueX) + 1e-9);

    std::set<std::pair<long, long>> expected;
    // Wide enough to miss no station: 5962 m in the shower plane stretches to at most 5962 / cos
    // 75° ≈ 23 km on the ground, while 30 rows reach 39 km.
    for (long j = -30; j <= 30; ++j)
      for (long i = -40; i <= 40; ++i) {
        const double x = 1500. * i + 750. * j;
        const double y = kRowStep * j;
        if (Nu(x - event.fCoreTrueX, y - event.fCoreTrueY) >= 0.01)
          expected.insert({j, i});
      }
    std::vector<std::pair<long, long>> found;
    for (const tls::InclinedStation& s : event.fStations) {
      // The row comes first because each row is shifted by 750 m. For example (2250, 1299.04)
      // gives j = 1, then i = (2250 − 750) / 1500 = 1.
      const long j = std::lround(s.fY / kRowStep);
      const long i = std::lround((s.fX - 750. * j) / 1500);
      EXPECT_NEAR(s.fX, 1500. * i + 750. * j, 1e-9);
      EXPECT_NEAR(s.fY, kRowStep * j, 1e-9);
      found.push_back({j, i});
    }
    // Order is checked on the list, since the set built next sorts its entries. Pairs hold the row
    // first, so sorted means row by row, then along x.
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    const std::set<std::pair<long, long>> foundSet(found.begin(), found.end());
    EXPECT_EQ(foundSet, expected);
    // Without this an event with no stations could pass, as two empty sets are equal.
    ASSERT_FALSE(found.empty());
    for (const tls::InclinedStation& s : event.fStations)
      EXPECT_EQ(s.fTriggered, s.fSignal >= 3);
  }
}

TEST(InclinedShowerSimulator, TheEMSignalScalesTheMuonSignal)
{
  recotest::ConstantEM none(0);
  recotest::ConstantEM half(0.5);
  const auto muonic = Simulate(3, 11, &none);
  const auto total = Simulate(3, 11, &half);
  for (std::size_t k = 0; k < muonic.size(); ++k) {
    ASSERT_EQ(muonic[k].fStations.size(), total[k].fStations.size());
    // Exact equality needs both runs to draw the same random numbers, so the electromagnetic part
    // must only multiply the muon signal, here by 1 + 0.5, and take no draws of its own.
    for (std::size_t i = 0; i < muonic[k].fStations.size(); ++i)
      EXPECT_EQ(total[k].fStations[i].fSignal, 1.5 * muonic[k].fStations[i].fSignal);
  }
}

TEST(InclinedShowerSimulator, RejectsArgumentsOutOfRange)
{
  recotest::FunctionMuonProfile profile(Nu);
  tls::InclinedShowerSimulator simulator(recotest::SimpleTank(), profile, nullptr);
  tls::RandomStream random(1);
  // Each call spoils one argument: the zenith, the azimuth, the muon scale, then the threshold.
  EXPECT_THROW(simulator.Simulate(90 * utl::degree, 0, 1, 3, random), std::invalid_argument);
  EXPECT_THROW(simulator.Simulate(kTheta, NAN, 1, 3, random), std::invalid_argument);
  EXPECT_THROW(simulator.Simulate(kTheta, 0, 0, 3, random), std::invalid_argument);
  EXPECT_THROW(simulator.Simulate(kTheta, 0, 1, -3, random), std::invalid_argument);
}

TEST(InclinedShowerSimulator, AProfileWithoutEdgeIsReported)
{
  // One muon at any distance never drops below 0.01, so the search for stations has no natural
  // end. The arguments are valid, hence a runtime error.
  recotest::FunctionMuonProfile flat([](double, double) { return 1.0; });
  tls::InclinedShowerSimulator simulator(recotest::SimpleTank(), flat, nullptr);
  tls::RandomStream random(1);
  EXPECT_THROW(simulator.Simulate(10 * utl::degree, 0, 1, 3, random), std::runtime_error);
}

TEST(InclinedShowerSimulator, AZenithNextTo90DegreesIsReportedNotSearchedForever)
{
  recotest::FunctionMuonProfile profile(Nu);
  tls::InclinedShowerSimulator simulator(recotest::SimpleTank(), profile, nullptr);
  tls::RandomStream random(1);
  // The zenith is below 90° and so allowed, but 1 / cos θ ≈ 57296 stretches the 5962 m edge to
  // about 3.4e8 m, some 228000 grid steps.
  EXPECT_THROW(simulator.Simulate(89.999 * utl::degree, 0, 1, 3, random), std::runtime_error);
}

}  // namespace
