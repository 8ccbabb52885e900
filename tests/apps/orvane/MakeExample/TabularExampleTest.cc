// orvane make-example tabular: the generator writes the shipped example data
// file, and the model built on its output has the physics it assumes.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

void
Generate(const std::string& path, const std::vector<std::string>& options)
{
  std::vector<std::string> arguments{"make-example", "tabular", "-o", path};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto run = orvane::test::RunOrvane(arguments);
  ASSERT_EQ(run.fStatus, 0) << run.fError;
}

TEST(TabularTankResponseExampleData, GeneratorWritesTheShippedExampleData)
{
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "tabular_example_data.xml";
  Generate(path, {});
  const std::string shipped =
      orvane::test::ReadFile(std::string(ORVANE_SOURCE_DIR) + "/examples/TabularTankResponse.data.xml");
  ASSERT_FALSE(shipped.empty());
  EXPECT_TRUE(orvane::test::ReadFile(path) == shipped) << "regenerate examples/TabularTankResponse.data.xml";
}

// One muon's mean signal is its mean track length in units of the vertical
// one (Cauchy's V / A⊥ over H), and at 0° its spread is the photoelectron
// statistics of 95 photoelectrons with a 40 % single-photoelectron spread.
TEST(TabularTankResponseExampleData, SingleMuonSignalFollowsTheTrackLength)
{
  const std::string data = orvane::test::ProcessTemporaryDirectory() + "tabular_track_length_data.xml";
  Generate(data, {"--zenith", "0:80:20", "--log-r", "3:3:1", "--tracks", "300"});
  const utl::Branch configuration =
      utl::Reader::FromString("<TabularTankResponse><NMuons>1</NMuons><DataFile>" + data +
                              "</DataFile><PDFSmoothing>1</PDFSmoothing></TabularTankResponse>")
          .GetTopBranch();
  ::testing::internal::CaptureStdout();
  const auto& model = TabularTankResponseNS::TankResponse::GetInstance(configuration);
  ::testing::internal::GetCapturedStdout();
  for (const double degrees : {0., 20., 40., 60., 80.}) {
    const double theta = degrees * utl::degree;
    EXPECT_NEAR(model.Mean(theta, 1000, 1), tls::TankMeanTrackLength(theta) / tls::kTankHeight, 2e-3) << degrees;
  }
  const double ds = 0.025;
  const double sigma0 = std::sqrt((1 + 0.4 * 0.4) / 95 + ds * ds / 12);
  EXPECT_NEAR(model.StDev(0, 1000, 1), sigma0, 0.01 * sigma0);
  // Wider at 80°, where corner-clipping tracks spread the track lengths.
  EXPECT_GT(model.StDev(80 * utl::degree, 1000, 1), 3 * sigma0);
}

}  // namespace
