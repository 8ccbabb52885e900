// SPDX-License-Identifier: BSD-3-Clause
// Writes ROOT files with the Writer, in several compressions, and beside each
// a JSON file of every value written, for JsrootCheck.mjs to compare with
// what JSROOT reads. Usage: RootIOJsrootFixtures <output folder>

#include <RootIO/Writer.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

// Writes one ROOT file per compression setting and next to it a JSON file with the same values.
// main calls WriteFile for each setting; that builds the histograms from fixed formulas, passes
// each to the Writer and at once describes it through Describe, which adds the parts of its class
// to what Common and AxisJson give. Top-level histograms and those in subdirectories go into
// separate lists, in the order of writing.
nlohmann::json
AxisJson(const rootio::Axis& axis)
{
  return {{"nbins", axis.GetNbins()}, {"xmin", axis.GetXmin()}, {"xmax", axis.GetXmax()}, {"edges", axis.GetXbins()}};
}

// The cycle is passed in because callers count it themselves: 2 for the second write of a name.
nlohmann::json
Common(const rootio::Histogram& h, int cycle)
{
  return {{"name", h.GetName()},       {"cycle", cycle},
          {"title", h.GetTitle()},     {"xaxis", AxisJson(*h.GetXaxis())},
          {"entries", h.GetEntries()}, {"tsumw", h.GetTsumw()},
          {"tsumw2", h.GetTsumw2()},   {"tsumwx", h.GetTsumwx()},
          {"tsumwx2", h.GetTsumwx2()}, {"contents", h.GetContents()},
          {"sumw2", h.GetSumw2()}};
}

nlohmann::json
Describe(const rootio::Hist1D& h, int cycle)
{
  nlohmann::json j = Common(h, cycle);
  j["className"] = "TH1D";
  return j;
}

nlohmann::json
Describe(const rootio::Hist2D& h, int cycle)
{
  nlohmann::json j = Common(h, cycle);
  j["className"] = "TH2D";
  j["yaxis"] = AxisJson(*h.GetYaxis());
  j["tsumwy"] = h.GetTsumwy();
  j["tsumwy2"] = h.GetTsumwy2();
  j["tsumwxy"] = h.GetTsumwxy();
  return j;
}

void
WriteFile(const std::string& folder, int compression, bool withLarge, bool largeFormat)
{
  // The suffix keeps the large-format file with setting 101 from replacing the ordinary one.
  const std::string stem = folder + "/writer-" + std::to_string(compression) + (largeFormat ? "-large" : "");
  rootio::Writer out(stem + ".root", compression, largeFormat);
  nlohmann::json keys = nlohmann::json::array();
  nlohmann::json subdirectoryKeys = nlohmann::json::array();

  rootio::Hist1D signal("p60_1", "signal of one muon;S [VEM];", 200, 0, 20);
  // Values spread over -2 to 22 on an axis of 0 to 20, so underflow and overflow are filled too.
  for (int i = 0; i < 4000; ++i)
    signal.Fill(std::fmod(i * 0.618033988749895, 1.0) * 24 - 2);
  out.Write(signal);
  keys.push_back(Describe(signal, 1));

  // Weighted fills keep per-cell squared weights.
  rootio::Hist1D weighted("weighted", "weights", 17, -3.5, 3.5);
  for (int i = 0; i < 300; ++i)
    weighted.Fill(std::sin(i * 0.37) * 3.6, 0.5 + (i % 7) * 0.125);
  out.Write(weighted);
  keys.push_back(Describe(weighted, 1));

  // Six edges make five bins, cells 0 to 6. The 300-character title needs TString's long form, and
  // the values below go to the extremes of a double: negative zero, the smallest subnormal and the
  // largest finite number.
  rootio::Hist1D variable("variable", std::string(300, 't'), std::vector<double>{-1e-300, 0, 0.1, 0.3, 1e3, 1e300});
  variable.SetBinContent(0, -0.0);
  variable.SetBinContent(1, std::numeric_limits<double>::denorm_min());
  variable.SetBinContent(2, std::numeric_limits<double>::max());
  variable.SetBinContent(3, 1.0 / 3.0);
  variable.SetBinContent(6, -7.25);
  out.Write(variable);
  keys.push_back(Describe(variable, 1));

  // A second version of a name gets cycle 2.
  variable.SetBinContent(4, 42);
  // The sixth SetBinContent had raised the entries to 6; setting 5 makes them differ from the
  // number of calls.
  variable.SetEntries(5);
  out.Write(variable);
  // The description of cycle 1 was taken before this change and keeps the old values.
  keys.push_back(Describe(variable, 2));

  rootio::Hist2D density("density_60_0", "muon density", 30, -3950, 3950, 20, -3950, 3950);
  for (int i = 0; i < 2000; ++i)
    density.Fill(std::cos(i * 0.1) * 3000 * std::fmod(i * 0.37, 1.0), std::sin(i * 0.1) * 4100, 1 + (i % 3));
  out.Write(density);
  keys.push_back(Describe(density, 1));

  rootio::Hist2D uneven("uneven", "", std::vector<double>{0, 1, 3, 7}, std::vector<double>{-2, -1, 5});
  uneven.SetBinContent(2, 1, 8.5);
  // A corner cell: x underflow, y overflow.
  uneven.SetBinContent(0, 3, -1);
  out.Write(uneven);
  keys.push_back(Describe(uneven, 1));

  // A histogram in a subdirectory of a subdirectory.
  rootio::Hist1D deep("p62_1", "in a subdirectory", 5, 0, 5);
  deep.Fill(2.5, 4);
  out.Write(deep, "muons/zenith62");
  nlohmann::json deepJson = Describe(deep, 1);
  deepJson["path"] = "muons/zenith62/p62_1";
  subdirectoryKeys.push_back(deepJson);

  if (withLarge) {
    // More than one 16 MiB compression block.
    rootio::Hist1D large("large", "", 2200000, 0, 1);
    // 2200002 cells of 8 bytes are 17600016 bytes, above the 16777216 of one block.
    for (int bin = 0; bin < large.GetNcells(); bin += 3)
      large.SetBinContent(bin, bin % 977 * 0.25);
    out.Write(large);
    keys.push_back(Describe(large, 1));
  }
  out.Close();

  std::ofstream json(stem + ".json");
  json << nlohmann::json{{"compression", compression}, {"keys", keys}, {"subdirectoryKeys", subdirectoryKeys}}.dump()
       << "\n";
  // Writing to a stream that failed to open leaves it in a failed state, so this one check covers
  // the opening too.
  if (!json)
    throw std::runtime_error("cannot write " + stem + ".json");
}

}  // namespace

int
main(int argc, char** argv)
{
  if (argc != 2) {
    std::cerr << "usage: RootIOJsrootFixtures <output folder>\n";
    return 2;
  }
  try {
    std::filesystem::create_directories(argv[1]);
    // zstd is left out: JSROOT's zstd module fails under node even on ROOT's own zstd files.
    for (const int compression : {0, 1, 101, 201, 404})
      WriteFile(argv[1], compression, compression == 101, false);
    // The 64-bit format of files past 2 GiB, on a small file.
    WriteFile(argv[1], 101, false, true);
  } catch (const std::exception& error) {
    std::cerr << "RootIOJsrootFixtures: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
