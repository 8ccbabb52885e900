// orvane make-example skelmar: the single-muon histograms of the Skelmar
// model, from the tank geometry.

#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using orvane::test::RunOrvane;

TEST(SkelmarExample, HistogramsFollowMeanTrackLengthOfTank)
{
  // The signal of one muon is its track length in units of the vertical
  // height, so each histogram's mean is the tank's mean track length / H.
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "example.root").string();
  const auto run = RunOrvane({"make-example", "skelmar", "--tracks", "200", "--muons", "1000", "-o", path});
  ASSERT_EQ(run.fStatus, 0) << run.fError;
  const auto file = rootio::File::Open(path);
  for (int degrees = 60; degrees <= 88; degrees += 2) {
    const std::string name = "p" + std::to_string(degrees) + "_1";
    const auto histogram = file->Get<rootio::Hist1D>(name);
    ASSERT_TRUE(histogram) << name;
    EXPECT_EQ(histogram->GetNbinsX(), 300);
    const double theta = degrees * utl::degree;
    const double expected = tls::TankMeanTrackLength(theta) / tls::kTankHeight;
    EXPECT_NEAR(histogram->GetMean(), expected, 2e-3 * expected) << name;
    double total = 0;
    for (int i = 0; i <= histogram->GetNbinsX() + 1; ++i)
      total += histogram->GetBinContent(i);
    EXPECT_NEAR(total, 1000, 1e-6) << name;
    EXPECT_EQ(histogram->GetBinContent(histogram->GetNbinsX() + 1), 0) << "signal beyond the axis in " << name;
  }
}

TEST(SkelmarExample, RejectsNonPositiveSettingsWithOneLine)
{
  const orvane::test::TemporaryDirectory folder;
  const auto run =
      RunOrvane({"make-example", "skelmar", "--bins", "0", "-o", (folder.GetPath() / "never.root").string()});
  EXPECT_EQ(run.fStatus, 1);
  EXPECT_EQ(run.fError.rfind("orvane: ", 0), 0u) << run.fError;
  EXPECT_EQ(run.fError.find('\n'), run.fError.size() - 1) << run.fError;
}

}  // namespace
