// orvane em-ratio on the example configurations, against the library.

#include <RootIO/File.h>
#include <common/CommandLineRun.h>
#include <common/TemporaryDirectory.h>
#include <tls/EMComponent.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Runs orvane em-ratio and holds its output against tls::EMComponent evaluated in this process.
// RunEmRatio puts the subcommand before the arguments and returns the status and the text, most
// tests parse that text as JSON, and LibraryRatio supplies the expected ratio from a short XML
// fragment. The fragments must therefore describe the same model settings as the example files
// given to --config. Standard error is joined to fOut only for the failure test, because log lines
// would break the JSON parser.
struct Result {
  int fStatus;
  std::string fOut;
};

// Standard error is dropped unless `withErrors`: the models log there.
Result
RunEmRatio(const std::vector<std::string>& arguments, const bool withErrors = false)
{
  std::vector<std::string> all{"em-ratio"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const orvane::test::CommandLineRun run = orvane::test::RunOrvane(all);
  return {run.fStatus, withErrors ? run.fOut + run.fError : run.fOut};
}

std::string
Example(const std::string& name)
{
  return orvane::test::ExampleFile("EMComponent/" + name);
}

// Builds the model from XML text and evaluates it at z = 0. The angles arrive in degrees, as on
// the command line, and are converted to the library's units here.
double
LibraryRatio(const std::string& xml, const double thetaDeg, const double phiDeg, const double x, const double y)
{
  const tls::EMComponent model(utl::Reader::FromString(xml).GetTopBranch());
  return model.SignalRatio(x, y, 0, thetaDeg * utl::degree, phiDeg * utl::degree);
}

TEST(EmRatioCommand, JsonGivesTheModelsRatioAndShare)
{
  const Result r = RunEmRatio(
      {"--config", Example("EMComponentZor.xml"), "--theta", "65", "--phi", "0", "--x", "0", "--y", "1000", "--json"});
  ASSERT_EQ(r.fStatus, 0) << r.fOut;
  const nlohmann::json j = nlohmann::json::parse(r.fOut);
  EXPECT_EQ(j.at("model"), "EMComponentZor");
  // This fixed number guards against a change in the model itself, which the comparison with the
  // library below cannot notice because both sides would move together.
  EXPECT_NEAR(j.at("ratio").get<double>(), 0.195, 5e-4);
  // EXPECT_DOUBLE_EQ allows only 4 units in the last place, so the JSON must print the ratio to
  // nearly full double precision.
  EXPECT_DOUBLE_EQ(j.at("ratio").get<double>(),
                   LibraryRatio("<EMComponentZor><asymmetry>true</asymmetry></EMComponentZor>", 65, 0, 0, 1000));
  const double ratio = j.at("ratio").get<double>();
  // The share is the EM part of the total signal: for a ratio of 0.195 it is 0.195 / 1.195, about
  // 0.163.
  EXPECT_DOUBLE_EQ(j.at("em_fraction").get<double>(), ratio / (1 + ratio));
  // With phi = 0 the shower axis lies in the x-z plane, so a station on the y axis is already
  // perpendicular to it. Its full 1000 m count as r_perp, and psi is 90 deg.
  EXPECT_DOUBLE_EQ(j.at("r_perp_m").get<double>(), 1000);
  EXPECT_DOUBLE_EQ(j.at("psi_deg").get<double>(), 90);
}

TEST(EmRatioCommand, ModelOptionPicksTheElementByName)
{
  struct Case {
    const char* fModel;
    const char* fXml;
  };
  // Each fragment must match its element in EMComponents.xml. The asymmetry is off for
  // EMComponentZor here, while the previous test's file has it on.
  const Case cases[] = {{"EMComponentZor", "<EMComponentZor><asymmetry>false</asymmetry></EMComponentZor>"},
                        {"SimpleEMComponent", "<SimpleEMComponent/>"},
                        {"ZeroEMComponent", "<ZeroEMComponent/>"}};
  for (const Case& c : cases) {
    // The negative phi and x also check that a value starting with a minus sign is not read as an
    // option.
    const Result r = RunEmRatio({"--config", Example("EMComponents.xml"), "--model", c.fModel, "--theta", "72", "--phi",
                                 "-40", "--x", "-300", "--y", "650", "--json"});
    ASSERT_EQ(r.fStatus, 0) << r.fOut;
    const nlohmann::json j = nlohmann::json::parse(r.fOut);
    EXPECT_EQ(j.at("model"), c.fModel);
    EXPECT_DOUBLE_EQ(j.at("ratio").get<double>(), LibraryRatio(c.fXml, 72, -40, -300, 650)) << c.fModel;
  }
  // Without --model, the first EM model element in document order.
  const Result first = RunEmRatio(
      {"--config", Example("EMComponents.xml"), "--theta", "72", "--phi", "0", "--x", "0", "--y", "500", "--json"});
  ASSERT_EQ(first.fStatus, 0);
  EXPECT_EQ(nlohmann::json::parse(first.fOut).at("model"), "EMComponentZor");
}

// With --grid the station gives only the direction, and the grid gives the distances. Those are
// r_perp values, measured perpendicular to the shower axis, so the ground distance of a point is
// in general larger.
TEST(EmRatioCommand, GridRunsLogSpacedAlongTheStationsDirection)
{
  const Result r = RunEmRatio({"--config", Example("SimpleEMComponent.xml"), "--theta", "75", "--phi", "20", "--x",
                               "300", "--y", "400", "--grid", "10:1000:x10", "--json"});
  ASSERT_EQ(r.fStatus, 0) << r.fOut;
  const nlohmann::json points = nlohmann::json::parse(r.fOut).at("points");
  // The points are 10, 100 and 1000, with TO included. The count must be an assertion because the
  // loop indexes the array.
  ASSERT_EQ(points.size(), 3u);
  const double expected[] = {10, 100, 1000};
  for (std::size_t i = 0; i < 3; ++i) {
    const nlohmann::json& p = points[i];
    EXPECT_NEAR(p.at("r_perp_m").get<double>(), expected[i], 1e-9 * expected[i]);
    // Same direction on the ground as the station (300, 400).
    EXPECT_NEAR(p.at("x_m").get<double>() * 400, p.at("y_m").get<double>() * 300, 1e-9 * expected[i]);
    // The library is evaluated at the printed ground position, so x_m and y_m must be the very
    // point whose ratio is printed.
    EXPECT_DOUBLE_EQ(p.at("ratio").get<double>(), LibraryRatio("<SimpleEMComponent/>", 75, 20,
                                                               p.at("x_m").get<double>(), p.at("y_m").get<double>()));
  }
}

TEST(EmRatioCommand, BadRequestsFailWithOneLineMessages)
{
  struct Case {
    std::vector<std::string> fArguments;
    std::string fMessage;
  };
  const std::vector<std::string> station{"--theta", "70", "--phi", "0", "--x", "0", "--y", "1000"};
  // Builds a complete argument list from a case's own options. The default station is added only
  // if the case has no --theta, so a case that sets --theta must give --phi, --x and --y too;
  // otherwise options would be missing or given twice.
  const auto with = [&station](const std::string& config, std::vector<std::string> more) {
    std::vector<std::string> arguments{"--config", Example(config)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    if (std::find(more.begin(), more.end(), "--theta") == more.end())
      arguments.insert(arguments.end(), station.begin(), station.end());
    return arguments;
  };
  // The bad grids are a reversed range and a factor below 1, which would never reach TO. The
  // station at (0, 0) is refused because the core has no direction along which to lay a grid.
  const Case cases[] = {
      {with("EMComponents.xml", {"--model", "InclinedShowerReconstruction"}),
       "orvane: em-ratio: unknown EMComponent class: InclinedShowerReconstruction; em-ratio knows SimpleEMComponent, "
       "EMComponentZor, ZeroEMComponent"},
      {with("EMComponents.xml", {"--model", "NoSuchModel"}), "no element named \"NoSuchModel\""},
      {with("ZeroEMComponent.xml", {"--theta", "nan", "--phi", "0", "--x", "0", "--y", "1"}),
       "--theta must be a finite"},
      {with("ZeroEMComponent.xml", {"--theta", "70", "--phi", "0", "--x", "0", "--y", "0", "--grid", "1:10:x3"}),
       "must not be the core"},
      {with("ZeroEMComponent.xml", {"--grid", "100:10:x2"}), "need 0 < FROM ≤ TO and FACTOR > 1"},
      {with("ZeroEMComponent.xml", {"--grid", "10:100:x0.5"}), "need 0 < FROM ≤ TO and FACTOR > 1"},
  };
  for (const Case& c : cases) {
    // Standard error is appended to the text here, since that is where the messages go.
    const Result r = RunEmRatio(c.fArguments, true);
    // These command lines parse correctly and fail on their values or on the configuration, so the
    // status is 1 and not 2.
    EXPECT_EQ(r.fStatus, 1) << c.fMessage;
    EXPECT_NE(r.fOut.find(c.fMessage), std::string::npos) << r.fOut;
  }
}

// --grid FROM:TO:xFACTOR gives geometric distances, and --root the ratio and
// the EM share along them, bins centred (geometrically) on the printed
// distances and holding the printed values.
TEST(EmRatioCommand, RootFileHoldsThePrintedRatios)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "ratio.root").string();
  const Result r = RunEmRatio({"--config", Example("EMComponentZor.xml"), "--theta", "70", "--phi", "10", "--x", "200",
                               "--y", "-300", "--grid", "50:4000:x2", "--root", path, "--json"});
  ASSERT_EQ(r.fStatus, 0);
  const nlohmann::json points = nlohmann::json::parse(r.fOut).at("points");
  // The seventh point is 50 x 2^6 = 3200. The next would be 6400, beyond TO = 4000, so the grid
  // ends before it.
  ASSERT_EQ(points.size(), 7u);  // 50, 100, … 3200
  const auto file = rootio::File::Open(path);
  for (const char* name : {"ratio", "em_fraction"}) {
    const auto h = file->Get<rootio::Hist1D>(name);
    ASSERT_TRUE(h) << name;
    ASSERT_EQ(h->GetNbinsX(), 7);
    for (int i = 0; i < 7; ++i) {
      const auto& p = points[std::size_t(i)];
      const double rPerp = p.at("r_perp_m").get<double>();
      EXPECT_NEAR(rPerp, 50 * std::pow(2., i), 1e-9 * rPerp);
      // Histogram bins count from 1 and the JSON points from 0, hence i + 1. The square root of
      // the product of both edges is the geometric centre.
      EXPECT_NEAR(std::sqrt(h->GetXaxis()->GetBinLowEdge(i + 1) * h->GetXaxis()->GetBinUpEdge(i + 1)), rPerp,
                  1e-9 * rPerp);
      // The comparison is exact on purpose: the file must hold the same doubles as the JSON, with
      // no rounding on either path.
      EXPECT_EQ(h->GetBinContent(i + 1), p.at(name).get<double>()) << name << " bin " << i + 1;
    }
  }
}

}  // namespace
