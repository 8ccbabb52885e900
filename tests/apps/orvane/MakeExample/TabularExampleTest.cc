// orvane make-example tabular: the generator writes the shipped example data
// file, and the model built on its output has the physics it assumes.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/ChildProcess.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orvane::test::ReadFile;

// Runs the tabular generator through the command line and judges it from three sides: its default
// output against the shipped file, the physics of a model loaded from a small table, and its
// conduct when a request is refused, killed or out of file space. The first two sides go through
// Generate, which expects success; the others call the command themselves because failure or
// interruption is what they test. In those, a file already at the output path must come through
// whole.
void
Generate(const std::string& path, const std::vector<std::string>& options)
{
  std::vector<std::string> arguments{"make-example", "tabular", "-o", path};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const auto run = orvane::test::RunOrvane(arguments);
  // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
  // whatever file is there.
  ASSERT_EQ(run.fStatus, 0) << run.fError;
}

TEST(TabularTankResponseExampleData, GeneratorWritesTheShippedExampleData)
{
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "tabular_example_data.xml";
  Generate(path, {});
  const std::string shipped = ReadFile(std::string(ORVANE_SOURCE_DIR) + "/examples/TabularTankResponse.data.xml");
  ASSERT_FALSE(shipped.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole files, as EXPECT_EQ
  // would.
  EXPECT_TRUE(ReadFile(path) == shipped) << "regenerate examples/TabularTankResponse.data.xml";
}

// One muon's mean signal is its mean track length in units of the vertical
// one (Cauchy's V / A⊥ over H), and at 0° its spread is the photoelectron
// statistics of 95 photoelectrons with a 40 % single-photoelectron spread.
TEST(TabularTankResponseExampleData, SingleMuonSignalFollowsTheTrackLength)
{
  const std::string data = orvane::test::ProcessTemporaryDirectory() + "tabular_track_length_data.xml";
  // The nodes are the points asked for below: zeniths 0, 20, 40, 60 and 80 deg, and the single log
  // r = 3, which is 1000 m. The means are thus compared at nodes, not between them.
  Generate(data, {"--zenith", "0:80:20", "--log-r", "3:3:1", "--tracks", "300"});
  const utl::Branch configuration =
      utl::Reader::FromString("<TabularTankResponse><NMuons>1</NMuons><DataFile>" + data +
                              "</DataFile><PDFSmoothing>1</PDFSmoothing></TabularTankResponse>")
          .GetTopBranch();
  ::testing::internal::CaptureStdout();
  // Built between the two capture calls, so that what the model prints on standard output stays
  // out of the test's own output.
  const auto& model = TabularTankResponseNS::TankResponse::GetInstance(configuration);
  ::testing::internal::GetCapturedStdout();
  for (const double degrees : {0., 20., 40., 60., 80.}) {
    const double theta = degrees * utl::degree;
    EXPECT_NEAR(model.Mean(theta, 1000, 1), tls::TankMeanTrackLength(theta) / tls::kTankHeight, 2e-3) << degrees;
  }
  const double ds = 0.025;
  // The last term is the variance of a value spread evenly over a bin of width ds. In numbers,
  // 1.16 / 95 = 0.01221 plus 0.00005 gives sigma0 = 0.1107, so the bin width hardly counts.
  const double sigma0 = std::sqrt((1 + 0.4 * 0.4) / 95 + ds * ds / 12);
  EXPECT_NEAR(model.StDev(0, 1000, 1), sigma0, 0.01 * sigma0);
  // Wider at 80°, where corner-clipping tracks spread the track lengths.
  EXPECT_GT(model.StDev(80 * utl::degree, 1000, 1), 3 * sigma0);
}

// ---- what may be asked for, and how the file is written ---------------------

TEST(TabularTankResponseExampleData, RequestsBeyondTheBoundsAreRefusedBeforeTheFileIsTouched)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = folder.Write("keep.xml", "a file worth keeping");
  // Counts that fail their own range give status 2, the other refusals status 1. The sizes follow
  // from the grids: 28 / 1e-9 + 1 = 28000000001 zeniths, and 28 / 0.1 + 1 = 281 zeniths x 8 radii
  // x 100000 bins = 224800000 values.
  const struct {
    std::vector<std::string> fOptions;
    int fStatus;
    const char* fError;
  } cases[] = {
      {{"--zenith", "60:88:1e-9"},
       1,
       "the zenith grid 60 to 88 in steps of 1e-09 has 28000000001 values, more than 1000"},
      {{"--log-r", "2:3.4:0"}, 1, "--log-r: need FROM ≤ TO and STEP > 0"},
      {{"--bins", "100000", "--zenith", "60:88:0.1"},
       1,
       "281 x 8 nodes of 100000 bins make 224800000 values, more than 1e+08"},
      {{"--bins", "-3"}, 2, "--bins: \"-3\" is not a whole number 1 to 100000"},
      {{"--tracks", "100000"}, 2, "--tracks: 100000 is more than 10000 (time)"},
      {{"--tracks", "2.5"}, 2, "--tracks: \"2.5\" is not a whole number 10 to 10000"},
      {{"--pe-per-vem", "inf"}, 1, "--bins, --bin-width and --pe-per-vem must be positive numbers"},
      {{"--bins", "100000", "--bin-width", "10"}, 1, "reach 95000095 photoelectrons, more than 1e+07"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"make-example", "tabular", "-o", path};
    arguments.insert(arguments.end(), c.fOptions.begin(), c.fOptions.end());
    const auto run = orvane::test::RunOrvane(arguments);
    EXPECT_EQ(run.fStatus, c.fStatus) << run.fError;
    EXPECT_NE(run.fError.find(c.fError), std::string::npos) << run.fError;
    EXPECT_EQ(ReadFile(path), "a file worth keeping") << c.fOptions[0];
  }
  // A refused request must not leave a second file, such as a partly written one, beside the old
  // one.
  EXPECT_EQ(orvane::test::EntryNames(folder.GetPath()), std::set<std::string>{"keep.xml"});
}

// Small tables, quick to write, that differ in every histogram.
std::vector<std::string>
SmallTable(const std::string& path, const char* pePerVem)
{
  return {"make-example", "tabular", "-o",       path,      "--tracks",     "40",
          "--bins",       "60",      "--zenith", "60:88:4", "--pe-per-vem", pePerVem};
}

// The two versions differ in --pe-per-vem, 95 or 50, and the whole text of the file serves as its
// state, so a truncated or mixed file equals neither.
TEST(TabularTankResponseExampleData, KillAtAnyMomentLeavesTheOldOrTheNewFileWhole)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "data.xml").string();
  orvane::test::ExpectOldOrNewAfterKills<std::string>(
      [&](const int version) { return orvane::RunCommandLine(SmallTable(path, version ? "50" : "95")); },
      [&] { return ReadFile(path); }, 40);
}

// Under ulimit -f the write fails with a message instead of a silent death
// by SIGXFSZ, and the old file stays.
TEST(TabularTankResponseExampleData, FileSizeLimitIsReportedAndKeepsTheOldFile)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = folder.Write("data.xml", "the old data file");
  const std::string errors = (folder.GetPath() / "errors.txt").string();
  const int status = orvane::test::RunWithFileSizeLimit(
      [&] {
        return orvane::RunCommandLine({"make-example", "tabular", "-o", path});
      },
      65536, errors);
  EXPECT_EQ(status, 1);
  EXPECT_NE(ReadFile(errors).find("orvane: make-example tabular: cannot write " + path + ": File too large"),
            std::string::npos)
      << ReadFile(errors);
  EXPECT_EQ(ReadFile(path), "the old data file");
  // errors.txt is the test's own file, put in the same folder; besides it only the old data file
  // may remain after the failed write.
  EXPECT_EQ(orvane::test::EntryNames(folder.GetPath()), (std::set<std::string>{"data.xml", "errors.txt"}));
}

}  // namespace
