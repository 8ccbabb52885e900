// SPDX-License-Identifier: BSD-3-Clause
// orvane make-example skelmar: the single-muon histograms of the Skelmar
// model, from the tank geometry.

#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>
#include <Table.h>
#include <common/ChildProcess.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankGeometry.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using orvane::FormatNumber;
using orvane::test::ReadFile;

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
    // ROOT's "title;x;y": the axis title in the axis, not in the title.
    EXPECT_EQ(histogram->GetTitle(), "Single-muon signal at " + std::to_string(degrees) + " deg");
    EXPECT_EQ(histogram->GetXaxis()->GetTitle(), "S [VEM]");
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

// The committed example files keep ROOT's "title;x;y" in the axes as the
// generators write them now.
TEST(SkelmarExample, CommittedExampleFilesKeepTheAxisTitlesInTheAxes)
{
  const struct {
    const char* fFile;
    const char* fClass;
    const char* fX;
    const char* fY;  // of the maps
  } cases[] = {{"skelmar-single-muon.root", "TH1D", "S [VEM]", nullptr},
               {"OndrelMuonDensity.root", "TH2D", "x' [m]", "y' [m]"}};
  for (const auto& c : cases) {
    const auto file = rootio::File::Open(std::string(ORVANE_SOURCE_DIR) + "/examples/" + c.fFile);
    std::size_t histograms = 0;
    for (const rootio::Key& key : file->GetListOfKeys()) {
      ASSERT_EQ(key.fClassName, c.fClass) << c.fFile << " " << key.fName;
      std::unique_ptr<rootio::Histogram> histogram;
      if (key.fClassName == "TH1D") {
        histogram = file->Get<rootio::Hist1D>(key.fName);
      } else {
        auto map = file->Get<rootio::Hist2D>(key.fName);
        ASSERT_TRUE(map) << c.fFile << " " << key.fName;
        EXPECT_EQ(map->GetYaxis()->GetTitle(), c.fY) << c.fFile << " " << key.fName;
        histogram = std::move(map);
      }
      ASSERT_TRUE(histogram) << c.fFile << " " << key.fName;
      EXPECT_EQ(histogram->GetTitle().find(';'), std::string::npos) << c.fFile << " " << key.fName;
      EXPECT_EQ(histogram->GetXaxis()->GetTitle(), c.fX) << c.fFile << " " << key.fName;
      ++histograms;
    }
    EXPECT_GT(histograms, 10u) << c.fFile;
  }
}

// A count out of its range is a mistake of the command line (status 2), a
// number that makes no histogram a failure of the command (status 1); either
// way one line, before the file is touched.
TEST(SkelmarExample, RejectsSettingsOutOfRangeWithOneLine)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string output = folder.Write("keep.root", "a file worth keeping");
  const struct {
    std::vector<std::string> fOptions;
    int fStatus;
    const char* fMessage;
  } cases[] = {
      {{"--bins", "0"}, 2, "--bins: 0 is less than 1"},
      {{"--bins", "2000000000"}, 2, "--bins: 2000000000 is more than 100000 (memory)"},
      {{"--tracks", "-3"}, 2, "--tracks: \"-3\" is not a whole number 1 to 10000"},
      {{"--muons", "inf"}, 2, "--muons must be a positive number up to 1e+12"},
      {{"--muons", "nan"}, 2, "--muons must be a positive number"},
      {{"--bin-width", "0"}, 2, "--bin-width must be a positive number of VEM"},
      {{"--pe-per-vem", "1e300"}, 2, "--pe-per-vem must be a positive number up to 1e+06"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"make-example", "skelmar", "-o", output};
    arguments.insert(arguments.end(), c.fOptions.begin(), c.fOptions.end());
    const auto run = RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, c.fStatus) << c.fOptions[0] << " " << c.fOptions[1];
    EXPECT_EQ(run.fError.rfind("orvane: ", 0), 0u) << run.fError;
    EXPECT_NE(run.fError.find(c.fMessage), std::string::npos) << run.fError;
    EXPECT_EQ(run.fError.find('\n'), run.fError.size() - 1) << run.fError;
    EXPECT_EQ(ReadFile(output), "a file worth keeping") << run.fError;
  }
}

// What a kill or a full disk leaves: the old file or the new one, whole.
std::vector<std::string>
SmallExample(const std::string& path, const char* muons)
{
  return {"make-example", "skelmar", "-o", path, "--tracks", "60", "--bins", "120", "--muons", muons};
}

TEST(SkelmarExample, KillAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "skelmar.root").string();
  // The files carry their time of writing: whole is a file of either size
  // whose histograms hold the muons of one of the two settings.
  orvane::test::ExpectOldOrNewAfterKills<std::string>(
      [&](const int version) { return orvane::RunCommandLine(SmallExample(path, version ? "500" : "1000")); },
      [&] {
        const std::string bytes = ReadFile(path);
        const auto histogram = rootio::File::Open(path)->Get<rootio::Hist1D>("p88_1");
        return std::to_string(bytes.size()) + " bytes, " + FormatNumber(histogram->GetTsumw()) + " muons";
      },
      40);
}

TEST(SkelmarExample, FileSizeLimitIsReportedAndKeepsTheOldFile)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = folder.Write("keep.root", "the old file");
  const std::string errors = (folder.GetPath() / "errors.txt").string();
  const int status = orvane::test::RunWithFileSizeLimit(
      [&] {
        return orvane::RunCommandLine({"make-example", "skelmar", "-o", path});
      },
      8192, errors);
  EXPECT_EQ(status, 1);
  EXPECT_NE(ReadFile(errors).find("write failed: File too large"), std::string::npos) << ReadFile(errors);
  EXPECT_EQ(ReadFile(path), "the old file");
  EXPECT_EQ(orvane::test::EntryNames(folder.GetPath()), (std::set<std::string>{"errors.txt", "keep.root"}));
}

}  // namespace
