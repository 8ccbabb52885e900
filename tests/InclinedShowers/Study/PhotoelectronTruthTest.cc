// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Study/PhotoelectronTruth.h>

#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/RandomStream.h>
#include <InclinedShowers/Reconstruction/ReconstructionTestSupport.h>
#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

namespace {

using TabulatedTankSimulatorNS::TankResponse;

const TankResponse&
ExampleSimulator()
{
  static const std::unique_ptr<TankResponse> simulator =
      TankResponse::Load(std::string(ORVANE_SOURCE_DIR) + "/examples/TabulatedTankSimulator");
  return *simulator;
}

// A muon profile of the test's own: muons of 12 GeV at a zenith of 1.1 rad
// everywhere, 2.5 per station within 2 km of the core on the ground.
class StationProfile final : public tls::VMuonProfile {
 public:
  double NMuon(double x, double y, double, double, double) override { return x * x + y * y < 4e6 ? 2.5 : 0; }
  double ThetaMuon(double x, double y, double theta, double phi, double energy) override
  {
    fAsked.push_back({x, y, theta, phi, energy});
    return 1.1;
  }
  double EnergyMuon(double x, double y, double theta, double phi, double energy) override
  {
    fAsked.push_back({x, y, theta, phi, energy});
    return 12 * utl::GeV;
  }
  double GetThetaMin() override { return 0; }
  double GetThetaMax() override { return 1.5; }

  struct Query {
    double fX, fY, fTheta, fPhi, fEnergy;
  };
  std::vector<Query> fAsked;
};

// What the simulator gives for `muons` muons of the profile's energy and
// zenith, each with the next number of `random`.
double
ExpectedSignal(const unsigned long muons, tls::RandomStream& random)
{
  double pe = 0;
  for (unsigned long j = 0; j < muons; ++j) {
    bool decayed = false;
    bool outside = false;
    pe += ExampleSimulator().GetPe(12, 1.1, 0, random.Uniform(), decayed, outside);
  }
  return pe / 164.6;
}

TEST(PhotoelectronTruth, OneStationIsTheSumOfItsMuonsPhotoelectronsInVEM)
{
  StationProfile profile;
  tls::PhotoelectronTruth truth(ExampleSimulator(), profile);
  for (const unsigned long muons : {1ul, 3ul, 40ul}) {
    profile.fAsked.clear();
    tls::RandomStream random(11 + muons);
    tls::RandomStream replay(11 + muons);
    const double signal = truth.Signal(muons, 300, -450, 1.2, 0.4, random);
    EXPECT_NEAR(signal, ExpectedSignal(muons, replay), 1e-12 * signal) << muons << " muons";
    // Exactly one number per muon taken from the stream.
    EXPECT_EQ(random.Uniform(), replay.Uniform());
    ASSERT_FALSE(profile.fAsked.empty());
    for (const StationProfile::Query& q : profile.fAsked) {
      EXPECT_EQ(q.fX, 300);
      EXPECT_EQ(q.fY, -450);
      EXPECT_EQ(q.fTheta, 1.2);
      EXPECT_EQ(q.fPhi, 0.4);
      EXPECT_EQ(q.fEnergy, 1e19);
    }
  }
  // Photoelectrons are whole numbers, so the signal is a multiple of one.
  tls::RandomStream random(5);
  const double pe = truth.Signal(7, 0, 0, 1.2, 0, random) * 164.6;
  EXPECT_NEAR(pe, std::round(pe), 1e-9);
  EXPECT_GT(pe, 0);
}

TEST(PhotoelectronTruth, AnEventTakesItsStationSignalsFromThePhotoelectrons)
{
  StationProfile profile;
  tls::PhotoelectronTruth truth(ExampleSimulator(), profile);
  tls::InclinedShowerSimulator simulator(truth, profile, nullptr);
  const double n19 = 1.3;
  tls::RandomStream random(2024);
  const tls::InclinedEvent event = simulator.Simulate(1.2, 0.4, n19, 3, random);
  ASSERT_GE(event.fStations.size(), 3u);

  // The stream replayed: the core's two numbers, then per station its
  // muon number and one number per muon.
  tls::RandomStream replay(2024);
  replay.Uniform();
  replay.Uniform();
  std::size_t withMuons = 0;
  for (const tls::InclinedStation& station : event.fStations) {
    const unsigned long muons = tls::PoissonQuantile(n19 * 2.5, replay.Uniform());
    const double expected = muons ? ExpectedSignal(muons, replay) : 0;
    EXPECT_NEAR(station.fSignal, expected, 1e-12 * expected) << station.fX << " " << station.fY;
    EXPECT_EQ(station.fTriggered, station.fSignal >= 3);
    withMuons += muons > 0;
  }
  EXPECT_GT(withMuons, 0u);
}

TEST(StudyEventSeed, DependsOnTheSeedThePointAndTheEventAlone)
{
  const std::uint64_t base = tls::StudyEventSeed(1, 70 * utl::degree, 1, 0);
  EXPECT_EQ(base, tls::StudyEventSeed(1, 70 * utl::degree, 1, 0));
  std::set<std::uint64_t> seeds{base,
                                tls::StudyEventSeed(2, 70 * utl::degree, 1, 0),
                                tls::StudyEventSeed(1, 62 * utl::degree, 1, 0),
                                tls::StudyEventSeed(1, 70 * utl::degree, 2, 0),
                                tls::StudyEventSeed(1, 70 * utl::degree, 1, 1),
                                tls::StudyEventSeed(0, 0, 0, 0)};
  EXPECT_EQ(seeds.size(), 6u);
}

}  // namespace
