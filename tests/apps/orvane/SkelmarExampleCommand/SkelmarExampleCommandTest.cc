/*
 * Runs the built orvane executable through the shell and checks the skelmar-example command from
 * outside, by exit status, standard error and the ROOT file it leaves. One test reads the
 * histograms back and compares them with the tank geometry; the other gives a setting of zero and
 * expects a one-line failure. Both go through the same helper, which overwrites one stderr file on
 * each run.
 */
#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <common/TemporaryDirectory.h>
#include <tls/TankGeometry.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string
TempPath(const std::string& name)
{
  return orvane::test::ProcessTemporaryDirectory() + "skelmar-example-" + name;
}

// Runs orvane with `arguments`; returns its exit status and standard error.
int
RunOrvane(const std::string& arguments, std::string& errors)
{
  const std::string errorFile = TempPath("stderr.txt");
  // The shell splits this string, so arguments and paths must not contain spaces.
  const std::string command = std::string(ORVANE_EXECUTABLE) + " " + arguments + " 2>" + errorFile;
  const int status = std::system(command.c_str());
  std::ifstream in(errorFile);
  std::ostringstream text;
  text << in.rdbuf();
  errors = text.str();
  // A child ended by a signal gives -1, which no expected status equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SkelmarExampleCommand, HistogramsFollowMeanTrackLengthOfTank)
{
  // The signal of one muon is its track length in units of the vertical
  // height, so each histogram's mean is the tank's mean track length / H.
  const std::string path = TempPath("example.root");
  std::string errors;
  ASSERT_EQ(RunOrvane("skelmar-example --grid 200 --muons 1000 -o " + path, errors), 0) << errors;
  const auto file = rootio::File::Open(path);
  for (int degrees = 60; degrees <= 88; degrees += 2) {
    const std::string name = "p" + std::to_string(degrees) + "_1";
    const auto histogram = file->Get<rootio::Hist1D>(name);
    ASSERT_TRUE(histogram) << name;
    EXPECT_EQ(histogram->GetNbinsX(), 300);
    const double theta = degrees * 0.017453292519943295;
    const double expected = tls::TankMeanTrackLength(theta) / tls::kTankHeight;
    EXPECT_NEAR(histogram->GetMean(), expected, 2e-3 * expected) << name;
    double total = 0;
    // Bins 0 and GetNbinsX() + 1 are the underflow and overflow, so the sum covers all 1000 muons.
    for (int i = 0; i <= histogram->GetNbinsX() + 1; ++i)
      total += histogram->GetBinContent(i);
    EXPECT_NEAR(total, 1000, 1e-6) << name;
    EXPECT_EQ(histogram->GetBinContent(histogram->GetNbinsX() + 1), 0) << "signal beyond the axis in " << name;
  }
  std::remove(path.c_str());
}

TEST(SkelmarExampleCommand, RejectsNonPositiveSettingsWithOneLine)
{
  std::string errors;
  EXPECT_EQ(RunOrvane("skelmar-example --bins 0 -o " + TempPath("never.root"), errors), 1);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(errors.rfind("orvane: ", 0), 0u) << errors;
  // Empty text would pass this check alone, as npos equals size() - 1; the prefix check excludes
  // it.
  EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
}

}  // namespace
