// SPDX-License-Identifier: BSD-3-Clause
// Runs the three subcommands that write ROOT files (--root) and writes
// beside each file a JSON of what it must hold, in the form the JSROOT
// cross-check compares (tests/RootIO/JsrootCheck.mjs): the values from what
// the tool printed (--json), the bins from the grid's rule (bins centred on
// the points: half a step, or the square root of the factor, to each side),
// the histograms' titles from our reader, the axis titles as the tool
// writes them ("title;x;y", as ROOT splits it).
// Usage: OrvaneRootOutputJsrootFixture <output folder>

#include <RootIO/File.h>
#include <common/CommandLineRun.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

const std::string kExamples = std::string(ORVANE_SOURCE_DIR) + "/examples/";

json
Printed(const std::vector<std::string>& arguments)
{
  const orvane::test::CommandLineRun run = orvane::test::RunOrvane(arguments);
  if (run.fStatus != 0)
    throw std::runtime_error("orvane " + arguments[0] + " failed: " + run.fError);
  return json::parse(run.fOut);
}

json
Axis(const int nbins, const double xmin, const double xmax, const std::vector<double>& edges = {},
     const std::string& title = "")
{
  return {{"nbins", nbins}, {"xmin", xmin}, {"xmax", xmax}, {"edges", edges}, {"title", title}};
}

// The y axis of a 1-D histogram: ROOT's default range, with a title.
json
ValueAxis(const std::string& title)
{
  return Axis(1, 0, 1, {}, title);
}

json
Key(const std::string& root, const std::string& name, const std::string& className, const json& xaxis,
    const std::vector<double>& cells, const double entries)
{
  const auto file = rootio::File::Open(root);
  const std::string title =
      className == "TH2D" ? file->Get<rootio::Hist2D>(name)->GetTitle() : file->Get<rootio::Hist1D>(name)->GetTitle();
  // ROOT's "title;x;y" is split into the axes, not kept in the title.
  if (title.find(';') != std::string::npos)
    throw std::runtime_error(root + ": " + name + " keeps its axis titles in its title: " + title);
  return {{"name", name},   {"cycle", 1},         {"className", className}, {"title", title},
          {"xaxis", xaxis}, {"entries", entries}, {"contents", cells},      {"sumw2", json::array()}};
}

// Contents of a 1-D histogram: the printed values and empty flows.
std::vector<double>
Cells(const std::vector<double>& values)
{
  std::vector<double> cells{0};
  cells.insert(cells.end(), values.begin(), values.end());
  cells.push_back(0);
  return cells;
}

void
WriteExpected(const std::string& root, const json& keys)
{
  std::ofstream out(root.substr(0, root.size() - 5) + ".json");
  out << json{{"compression", 101}, {"keys", keys}, {"subdirectoryKeys", json::array()}}.dump() << "\n";
  if (!out)
    throw std::runtime_error("cannot write the JSON beside " + root);
}

// tank-response --table 0:6:0.5: 13 bins of 0.5 VEM from -0.25 VEM.
void
TankResponse(const std::string& folder)
{
  const std::string root = folder + "/tank-response.root";
  const json printed =
      Printed({"tank-response", "--config", kExamples + "SkelmarTankResponse.xml", "--theta", "72", "--r", "1000",
               "--muons", "2", "--mean-muons", "3.5", "--table", "0:6:0.5", "--root", root, "--json"});
  const double from = 0, step = 0.5;
  const int n = 13;
  json keys = json::array();
  struct Quantity {
    const char* fPrefix;
    const char* fField;
    const char* fTitle;
  };
  const Quantity quantities[] = {{"pdf_", "pdf_per_vem", "PDF [1/VEM]"},
                                 {"cdf_", "cdf", "P(S < signal)"},
                                 {"cdf_above_", "cdf_above", "P(S > signal)"}};
  for (const auto& curve : printed.at("curves")) {
    for (const Quantity& q : quantities) {
      if (!curve.at("points")[0].contains(q.fField))
        continue;
      std::vector<double> values;
      for (const auto& point : curve.at("points"))
        values.push_back(point.at(q.fField));
      json key = Key(root, q.fPrefix + curve.at("name").get<std::string>(), "TH1D",
                     Axis(n, from - 0.5 * step, from + (n - 0.5) * step, {}, "signal [VEM]"), Cells(values), n);
      key["yaxis"] = ValueAxis(q.fTitle);
      keys.push_back(key);
    }
  }
  WriteExpected(root, keys);
}

// em-ratio --grid 20:8000:x2: geometric bins, edges 20·2^(i − ½).
void
EmRatio(const std::string& folder)
{
  const std::string root = folder + "/em-ratio.root";
  const json printed =
      Printed({"em-ratio", "--config", kExamples + "EMComponent/EMComponentZor.xml", "--theta", "68", "--phi", "40",
               "--x", "-500", "--y", "300", "--grid", "20:8000:x2", "--root", root, "--json"});
  const json& points = printed.at("points");
  const int n = int(points.size());
  std::vector<double> edges;
  for (int i = 0; i <= n; ++i)
    edges.push_back(20 * std::pow(2., double(i) - 0.5));
  json keys = json::array();
  for (const auto& [name, title] : {std::pair{"ratio", "S_em/S_mu"}, std::pair{"em_fraction", "S_em/(S_em+S_mu)"}}) {
    std::vector<double> values;
    for (const auto& point : points)
      values.push_back(point.at(name));
    json key = Key(root, name, "TH1D", Axis(n, edges.front(), edges.back(), edges, "shower-plane distance r [m]"),
                   Cells(values), n);
    key["yaxis"] = ValueAxis(title);
    keys.push_back(key);
  }
  WriteExpected(root, keys);
}

// muon-profile --map --grid -3000:3000:1500: 5 × 5 bins of 1500 m from
// -3750 m; the printed rows run from north to south.
void
MuonProfile(const std::string& folder)
{
  const std::string root = folder + "/muon-profile.root";
  const json printed =
      Printed({"muon-profile", "--config", kExamples + "ParametricMuonProfile.xml", "--theta", "75", "--phi", "-20",
               "--energy", "2e19", "--map", "--grid", "-3000:3000:1500", "--root", root, "--json"});
  const int n = 5;
  std::vector<double> cells(std::size_t((n + 2) * (n + 2)), 0);
  for (int row = 0; row < n; ++row)
    for (int column = 0; column < n; ++column)
      cells[std::size_t((column + 1) + (n + 2) * (n - row))] =
          printed.at("mean_muons")[std::size_t(row)][std::size_t(column)];
  json key = Key(root, "mean_muons", "TH2D", Axis(n, -3750, 3750, {}, "x (east) [m]"), cells, n * n);
  key["yaxis"] = Axis(n, -3750, 3750, {}, "y (north) [m]");
  WriteExpected(root, json::array({key}));
}

}  // namespace

int
main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: OrvaneRootOutputJsrootFixture <output folder>\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    TankResponse(argv[1]);
    EmRatio(argv[1]);
    MuonProfile(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "OrvaneRootOutputJsrootFixture: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
