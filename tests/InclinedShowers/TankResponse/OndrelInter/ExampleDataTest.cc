// SPDX-License-Identifier: BSD-3-Clause
// The model on the data of the example generator: the files are complete and
// the numbers follow the tank physics the generator put in.

#include "OndrelInterFixture.h"

#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <tls/TankGeometry.h>
#include <utl/ErrorLogger.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

using OndrelInterTankResponseNS::TankResponse;
using OndrelInterTankResponseNS::TestAccess;

namespace {

// Copies the configuration next to the generated files and parses the copy, so that file names
// relative to the configuration lead to those files. Several tests ask for the same configuration,
// and without overwrite_existing the second copy would throw.
std::shared_ptr<const TankResponse>
ExampleModel(const std::string& configuration)
{
  const std::string folder = ORVANE_ONDREL_EXAMPLE_DIR;
  std::filesystem::copy_file(std::string(ORVANE_SOURCE_DIR) + "/examples/OndrelInterTankResponse/" + configuration,
                             folder + "/" + configuration, std::filesystem::copy_options::overwrite_existing);
  return TestAccess::Build(utl::Reader(folder + "/" + configuration).GetTopBranch());
}

// Keeps the third field of each record. Reading stops at the first record that does not parse, and
// a file that cannot be opened gives an empty vector, so callers check the size before they index.
std::vector<double>
SilentColumn(const std::string& file)
{
  std::ifstream in(std::string(ORVANE_ONDREL_EXAMPLE_DIR) + "/" + file);
  std::vector<double> values;
  long zenith = 0;
  long muons = 0;
  double value = 0;
  while (in >> zenith >> muons >> value)
    values.push_back(value);
  return values;
}

}  // namespace

TEST(OndrelInterExample, ModelReadsTheGeneratedFilesWithoutWarnings)
{
  std::ostringstream log;
  // The logger has to be redirected before the model is built, because the warnings come from its
  // construction. It goes back to std::cerr before the local stream dies.
  utl::ErrorLogger::GetInstance().SetStream(&log);
  const auto model = ExampleModel("OndrelInterTankResponse.xml");
  utl::ErrorLogger::GetInstance().SetStream(&std::cerr);
  EXPECT_EQ(log.str(), "");
  // 480 records are 16 zenith rows of 30 muon numbers.
  EXPECT_EQ(SilentColumn("ondrel-inter-silent.txt").size(), 480u);
  EXPECT_EQ(SilentColumn("ondrel-inter-silent-sim.txt").size(), 480u);
}

TEST(OndrelInterExample, OneMuonMeanIsTheMeanTrackLengthOverTheHeight)
{
  // Tracks uniform over the area the tank shows: ⟨L⟩ = volume / that area.
  const auto model = ExampleModel("OndrelInterTankResponse.xml");
  for (const double degrees : {60., 70., 80., 88.})
    EXPECT_NEAR(model->Mean(degrees * utl::degree, 400, 1),
                tls::TankMeanTrackLength(degrees * utl::degree) / tls::kTankHeight, 0.01)
        << degrees;
}

TEST(OndrelInterExample, TracesAreNormalisedDensities)
{
  // With the trigger divided out, the trace integrates to 1 over the signal.
  const auto model = ExampleModel("OndrelInterTankResponse.xml");
  // These must equal the trigger parameters in the example configuration, otherwise the division
  // below leaves a factor in the integral.
  const double a = 3.5;
  const double b = 5;
  const double width = 0.05;
  for (const unsigned long nmu : {1UL, 4UL, 8UL}) {
    double integral = 0;
    for (int k = 0; k < TankResponse::NBIN; ++k) {
      // The bin centre is the signal. At the lower edge of bin 0 the trigger probability is 0 and
      // the quotient would be 0/0.
      const double s = (k + 0.5) * width;
      const double trigger = std::pow(s, a) / (std::pow(s, a) + b);
      integral += model->PDF(s, 74 * utl::degree, 300, nmu) / trigger * width;
    }
    EXPECT_NEAR(integral, 1, 1e-3) << nmu;
  }
}

TEST(OndrelInterExample, ModesShareTracesButNotTriggerOrSilentTable)
{
  const auto data = ExampleModel("OndrelInterTankResponse.xml");
  const auto sim = ExampleModel("OndrelInterTankResponseSim.xml");
  const std::vector<double> silent = SilentColumn("ondrel-inter-silent.txt");
  const std::vector<double> silentSim = SilentColumn("ondrel-inter-silent-sim.txt");
  ASSERT_EQ(silent.size(), 480u);
  ASSERT_EQ(silentSim.size(), 480u);
  const double theta = 66 * utl::degree;  // row 3
  // Records are ordered by row, then muon number, so 30 muons in row 3 is index 3 · 30 + 29 = 119,
  // the last one the silent table serves. The threshold 1 plays no part up to there.
  for (const unsigned long nmu : {1UL, 2UL, 30UL}) {
    EXPECT_DOUBLE_EQ(data->CDF(1, theta, 200, nmu), 1 - silent[3 * 30 + nmu - 1]);
    EXPECT_DOUBLE_EQ(sim->CDF(1, theta, 200, nmu), 1 - silentSim[3 * 30 + nmu - 1]);
  }
  // A lower trigger threshold in simulation: more triggers, fewer silent tanks.
  EXPECT_GT(sim->PDF(1.2, theta, 200, 1), data->PDF(1.2, theta, 200, 1));
  EXPECT_GT(sim->CDF(1, theta, 200, 1), data->CDF(1, theta, 200, 1));
  // Exact equality holds because neither value involves the trigger: the mean comes from the
  // one-muon histograms, and 12 muons are past the traces and follow the normal law.
  EXPECT_EQ(sim->Mean(theta, 200, 3), data->Mean(theta, 200, 3));
  EXPECT_EQ(sim->PDF(20, theta, 200, 12), data->PDF(20, theta, 200, 12));
}

TEST(OndrelInterExample, JsrootReadsWhatTheGeneratorWrote)
{
  std::ifstream in(ORVANE_ONDREL_JSROOT_DUMP);
  // The dump is made by an external tool, so its absence skips the test instead of failing it.
  if (!in)
    GTEST_SKIP() << "no JSROOT dump (node or npm missing)";
  const nlohmann::json dump = nlohmann::json::parse(in);
  // 8 muon numbers × 15 zenith nodes × 8 distance nodes.
  EXPECT_EQ(dump.size(), 960u);
  const auto file = rootio::File::Open(std::string(ORVANE_ONDREL_EXAMPLE_DIR) + "/ondrel-inter-signals.root");
  for (const auto& [name, h] : dump.items()) {
    const auto histogram = file->Get<rootio::Hist1D>(name);
    ASSERT_TRUE(histogram) << name;
    EXPECT_EQ(h["className"], "TH1D") << name;
    ASSERT_EQ(h["nbins"].get<int>(), histogram->GetNbinsX()) << name;
    EXPECT_EQ(h["xmin"].get<double>(), histogram->GetXaxis()->GetXmin()) << name;
    EXPECT_EQ(h["xmax"].get<double>(), histogram->GetXaxis()->GetXmax()) << name;
    EXPECT_EQ(h["tsumw"].get<double>(), histogram->GetTsumw()) << name;
    EXPECT_EQ(h["tsumwx"].get<double>(), histogram->GetTsumwx()) << name;
    EXPECT_EQ(h["tsumwx2"].get<double>(), histogram->GetTsumwx2()) << name;
    const auto& contents = h["contents"];
    // Two more than the number of bins, for underflow at index 0 and overflow at the end. Both
    // readers see the same stored doubles, so the comparisons are exact.
    ASSERT_EQ(int(contents.size()), histogram->GetNbinsX() + 2) << name;
    for (int b = 0; b < int(contents.size()); ++b)
      ASSERT_EQ(contents[std::size_t(b)].get<double>(), histogram->GetBinContent(b)) << name << " bin " << b;
  }
}
