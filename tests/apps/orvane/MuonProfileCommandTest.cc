// orvane muon-profile on the parametric and the histogram model: a station,
// a map, JSON, the warnings outside a model's range and the one-line errors.

#include <RootIO/File.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using orvane::test::CommandLineCase;
using orvane::test::ExampleFile;

// Runs orvane muon-profile on example and deliberately bad configurations and matches its status,
// standard output and standard error. Most tests build their options with Shower and hand them to
// ExpectCases, which puts the subcommand and configuration in front before running them. The last
// test calls the command directly, because it compares the JSON it prints with the ROOT file it
// writes.
const std::string kData = std::string(ORVANE_SOURCE_DIR) + "/tests/apps/orvane/data/";

// Cases whose arguments follow "muon-profile --config <config>".
void
ExpectCases(const std::string& config, std::vector<CommandLineCase> cases)
{
  // The cases were taken by value, so the common arguments are added to this function's own
  // copies.
  for (CommandLineCase& c : cases)
    c.fArguments.insert(c.fArguments.begin(), {"muon-profile", "--config", config});
  orvane::test::ExpectRuns(cases);
}

// Fixes the azimuth at 0 and the energy at 1e19 eV, so a case names just its zenith and what it
// asks for. Cases needing another azimuth or energy spell out their arguments in full.
std::vector<std::string>
Shower(const std::string& theta, std::vector<std::string> more)
{
  std::vector<std::string> arguments{"--theta", theta, "--phi", "0", "--energy", "1e19"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(MuonProfileCommand, ParametricModel)
{
  // Ending of the errors about options, written as a regular expression: the parentheses are
  // escaped, and the $ lets nothing follow the one line.
  const std::string help = " \\(see orvane muon-profile --help\\)\n$";
  // Each case gives arguments, status, and patterns for standard output and standard error.
  // Numbers are pinned to their leading digits and the rest left open. Leaving the model's range
  // is only a warning with status 0, while unusable options give status 1 and no output. The
  // refused grid 0:1000:1 has 1001 values a side, hence 1001 x 1001 = 1002001 stations.
  ExpectCases(
      ExampleFile("ParametricMuonProfile.xml"),
      {
          {Shower("70", {"--x", "0", "--y", "1000"}), 0,
           "NMuon +6\\.94435641207[0-9]* muons in the tank\nThetaMuon +1\\.22240336753[0-9]* rad "
           "\\(70\\.04 deg\\)\nEnergyMuon +2954790409[0-9.]* eV",
           "^$"},
          {Shower("70", {"--x", "0", "--y", "1000", "--json"}), 0, "\"mean_muons\": 6\\.94435641207[0-9]*,", "^$"},
          {Shower("50", {"--x", "0", "--y", "1000"}), 0, "",
           "^orvane: warning: zenith 50 deg is outside the range 60 to 88 deg of ParametricMuonProfile, which "
           "takes the profile of the nearest edge\n$"},
          {Shower("70", {"--x", "0", "--y", "5000"}), 0, "",
           "^orvane: warning: station \\(0, 5000\\) m lies beyond its radiusMax of 4000 m in the shower "
           "plane: ParametricMuonProfile extrapolates the muon number there\n$"},
          // The core of a 3 × 3 map is the middle of its middle row.
          {{"--theta", "80", "--phi", "30", "--energy", "1e19", "--map", "--grid", "-500:500:500"},
           0,
           "\n0 +[0-9.]+ +1547 +[0-9.]+\n",
           "^$"},
          {{"--theta", "80", "--phi", "30", "--energy", "1e19", "--map", "--grid", "0:100:100", "--json"},
           0,
           "\"mean_muons\": \\[\n +\\[\n +[0-9.e+-]+,\n +[0-9.e+-]+\n +\\],",
           "^$"},
          {Shower("70", {"--x", "100"}), 1, "^$",
           "^orvane: muon-profile: give the station with --x and --y, or --map" + help},
          {{"--theta", "70", "--phi", "0", "--energy", "0", "--x", "0", "--y", "0"},
           1,
           "^$",
           "^orvane: muon-profile: --energy must be a positive number of eV" + help},
          {Shower("70", {"--map", "--grid", "0:1000:1"}), 1, "^$",
           "^orvane: muon-profile: --grid: \"0:1000:1\" gives 1002001 stations, more than 250000" + help},
          {Shower("70", {"--x", "0", "--y", "0", "--root", "never.root"}), 1, "^$",
           "^orvane: muon-profile: --root writes the --map: give --map" + help},
      });
}

TEST(MuonProfileCommand, BadConfigurationsAreOneLine)
{
  // The station is a valid one, so the errors can come only from the configuration. Their patterns
  // end right after the message, without the pointer to --help that mistakes in the options get.
  const std::vector<std::string> station = Shower("70", {"--x", "0", "--y", "0"});
  ExpectCases(kData + "UnknownModel.xml", {{station, 1, "^$",
                                            "^orvane: muon-profile: unknown MuonProfile class: Foo; muon-profile "
                                            "knows OndrelMuonProfile, ParametricMuonProfile\n$"}});
  ExpectCases(ExampleFile("SimpleTankResponse.xml"),
              {{station, 1, "^$",
                "^orvane: muon-profile: unknown MuonProfile class: SimpleTankResponse; [^\n]*; SimpleTankResponse is a "
                "tank response model: use orvane tank-response\n$"}});
  ExpectCases(kData + "ShortTable.xml", {{station, 1, "^$",
                                          "^orvane: muon-profile: .*/ParametricMuonProfile/cosThetaModel/data: "
                                          "cosThetaModel/data holds 2 values, the extents \\(1, 1, 2, 3, 1, 2\\) "
                                          "need 3\n$"}});
}

// A zenith at the edge of the range is not clamped, even where the edge
// does not convert back to whole degrees.
TEST(MuonProfileCommand, ZenithAtTheRangeEdgeIsNotClamped)
{
  // The table ends at exactly 60 deg and the shower comes in at 60 deg. The empty standard error
  // is the point here: a rounding difference at the edge must not bring the warning about the
  // nearest edge.
  ExpectCases(kData + "RangeTo60.xml",
              {{Shower("60", {"--x", "0", "--y", "1000"}), 0, "zenith range 40 to 60 deg\nstation", "^$"}});
}

TEST(MuonProfileCommand, HistogramModel)
{
  // These maps end at 76 deg, so 80 deg draws a warning here though the parametric model covers
  // it. In the 3 x 3 map the row of y = 0 has the core in its middle column, where 124 is
  // expected.
  ExpectCases(ExampleFile("OndrelMuonProfile.xml"),
              {
                  {Shower("70", {"--x", "0", "--y", "1000"}), 0,
                   "model +OndrelMuonProfile (.*\n)*NMuon +5\\.2716337764[0-9]* muons in the tank\nThetaMuon "
                   "+1\\.22173047639[0-9]* rad \\(70 deg\\)\nEnergyMuon +5957964209\\.41[0-9]* eV",
                   "^$"},
                  {Shower("80", {"--x", "0", "--y", "1000"}), 0, "",
                   "^orvane: warning: zenith 80 deg is outside the range 60 to 76 deg of OndrelMuonProfile, which "
                   "takes the profile of the nearest edge\n$"},
                  // Beyond 3950 m the maps are extrapolated: still a positive finite number.
                  {{"--theta", "72", "--phi", "120", "--energy", "3e19", "--x", "9000", "--y", "-2000", "--json"},
                   0,
                   "\"mean_muons\": 0\\.22156458540[0-9]*,",
                   "^orvane: warning: station \\(9000, -2000\\) m lies beyond its density maps \\(3950 m from the core "
                   "along x' or y'\\): OndrelMuonProfile extrapolates the muon number there\n$"},
                  {{"--theta", "66", "--phi", "30", "--energy", "1e19", "--map", "--grid", "-1000:1000:1000"},
                   0,
                   "\n0 +[0-9.]+ +124 +[0-9.]+\n",
                   "^$"},
              });
}

// --map --root: a TH2D whose bin (ix, iy) holds the printed muon number at
// (x_m[ix], y_m[iy]), the rows printed from north to south.
TEST(MuonProfileCommand, RootFileHoldsThePrintedMap)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "map.root").string();
  // The grid -2000:1000:1000 is lopsided on purpose of the check: its four values, -2000, -1000, 0
  // and 1000, are not symmetric about 0, so a mirrored axis would put numbers in the wrong bins.
  const auto run = orvane::test::RunOrvane({"muon-profile", "--config", ExampleFile("OndrelMuonProfile.xml"), "--theta",
                                            "66", "--phi", "30", "--energy", "1e19", "--map", "--grid",
                                            "-2000:1000:1000", "--root", path, "--json"});
  ASSERT_EQ(run.fStatus, 0) << run.fError;
  const nlohmann::json map = nlohmann::json::parse(run.fOut);
  const auto h = rootio::File::Open(path)->Get<rootio::Hist2D>("mean_muons");
  ASSERT_TRUE(h);
  ASSERT_EQ(h->GetNbinsX(), 4);
  ASSERT_EQ(h->GetYaxis()->GetNbins(), 4);
  // Stations sit at bin centres, so the axes reach half a step further: -2000 - 500 = -2500 and
  // 1000 + 500 = 1500.
  EXPECT_EQ(h->GetXaxis()->GetXmin(), -2500);
  EXPECT_EQ(h->GetYaxis()->GetXmax(), 1500);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      const double x = map.at("x_m")[std::size_t(column)];
      const double y = map.at("y_m")[std::size_t(row)];
      // Bins are looked up by coordinate because the orders differ: printed row 0 is the
      // northernmost, y = 1000, which is the highest y bin, 4, while ROOT counts bins upwards from
      // 1.
      const int ix = h->GetXaxis()->FindBin(x);
      const int iy = h->GetYaxis()->FindBin(y);
      // The comparison is exact, so the printed number must read back as the very double stored in
      // the bin.
      EXPECT_EQ(h->GetBinContent(h->GetBin(ix, iy)), map.at("mean_muons")[std::size_t(row)][std::size_t(column)])
          << x << ", " << y;
    }
}

}  // namespace
