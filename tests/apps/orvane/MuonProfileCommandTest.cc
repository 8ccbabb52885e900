// orvane muon-profile on the parametric and the histogram model: a station,
// a map, JSON, and the one-line errors.

#include <common/CommandLineRun.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using orvane::test::CommandLineCase;
using orvane::test::ExampleFile;

const std::string kData = std::string(ORVANE_SOURCE_DIR) + "/tests/apps/orvane/data/";

// Cases whose arguments follow "muon-profile --config <config>".
void
ExpectCases(const std::string& config, std::vector<CommandLineCase> cases)
{
  for (CommandLineCase& c : cases)
    c.fArguments.insert(c.fArguments.begin(), {"muon-profile", "--config", config});
  orvane::test::ExpectRuns(cases);
}

TEST(MuonProfileCommand, ParametricModel)
{
  ExpectCases(
      ExampleFile("ParametricMuonProfile.xml"),
      {
          {{"--theta", "70", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "1000"},
           0,
           "NMuon +6\\.94435641207[0-9]* muons in the tank\nThetaMuon +1\\.22240336753[0-9]* rad \\(70\\.04 deg\\)\n"
           "EnergyMuon +2954790409[0-9.]* eV",
           ""},
          {{"--theta", "70", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "1000", "--json"},
           0,
           "\"NMuon\": 6\\.94435641207[0-9]*,",
           ""},
          {{"--theta", "50", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "1000"},
           0,
           "60 to 88 deg \\(the model clamps the shower zenith into it\\)",
           ""},
          // The core of a 3 × 3 map is the middle of its middle row.
          {{"--theta", "80", "--phi", "30", "--energy", "1e19", "--map", "--grid", "-500:500:500"},
           0,
           "\n +0 +[0-9.]+ +1547 +[0-9.]+\n",
           ""},
          {{"--theta", "80", "--phi", "30", "--energy", "1e19", "--map", "--grid", "0:100:100", "--json"},
           0,
           "\"NMuon\": \\[\n +\\[\n +[0-9.e+-]+,\n +[0-9.e+-]+\n +\\],",
           ""},
          {{"--theta", "70", "--phi", "0", "--energy", "1e19", "--x", "100"},
           1,
           "^$",
           "^orvane: muon-profile: give the station with --x and --y, or --map\n$"},
          {{"--theta", "70", "--phi", "0", "--energy", "0", "--x", "0", "--y", "0"},
           1,
           "^$",
           "^orvane: muon-profile: --energy must be a positive number of eV\n$"},
          {{"--theta", "70", "--phi", "0", "--energy", "1e19", "--map", "--grid", "0:1000:1"},
           1,
           "^$",
           "^orvane: --grid: \"0:1000:1\" gives 1002001 stations, more than 250000\n$"},
      });
}

TEST(MuonProfileCommand, BadConfigurationsAreOneLine)
{
  const std::vector<std::string> station{"--theta", "70", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "0"};
  ExpectCases(kData + "UnknownModel.xml", {{station, 1, "^$", "^orvane: unknown MuonProfile class: Foo\n$"}});
  ExpectCases(kData + "ShortTable.xml", {{station, 1, "^$",
                                          "^orvane: .*/ParametricMuonProfile/cosThetaModel/data: cosThetaModel/data "
                                          "holds 2 values, the extents \\(1, 1, 2, 3, 1, 2\\) need 3\n$"}});
}

// A zenith at the edge of the range is not clamped, even where the edge
// does not convert back to whole degrees.
TEST(MuonProfileCommand, ZenithAtTheRangeEdgeIsNotClamped)
{
  ExpectCases(kData + "RangeTo60.xml", {{{"--theta", "60", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "1000"},
                                         0,
                                         "zenith range 40 to 60 deg\nstation",
                                         ""}});
}

TEST(MuonProfileCommand, HistogramModel)
{
  ExpectCases(ExampleFile("OndrelMuonProfile.xml"),
              {
                  {{"--theta", "70", "--phi", "0", "--energy", "1e19", "--x", "0", "--y", "1000"},
                   0,
                   "model +OndrelMuonProfile\n(.*\n)*NMuon +5\\.2716337764[0-9]* muons in the tank\nThetaMuon "
                   "+1\\.22173047639[0-9]* rad \\(70 deg\\)\nEnergyMuon +5957964209\\.41[0-9]* eV",
                   ""},
                  // Beyond 3950 m the maps are extrapolated: still a positive finite number.
                  {{"--theta", "72", "--phi", "120", "--energy", "3e19", "--x", "9000", "--y", "-2000", "--json"},
                   0,
                   "\"NMuon\": 0\\.22156458540[0-9]*,",
                   ""},
                  {{"--theta", "66", "--phi", "30", "--energy", "1e19", "--map", "--grid", "-1000:1000:1000"},
                   0,
                   "\n +0 +[0-9.]+ +124 +[0-9.]+\n",
                   ""},
              });
}

}  // namespace
