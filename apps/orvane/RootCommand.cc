// orvane root: look into ROOT files with the library's own reader.
//
//   orvane root ls FILE [--json]         keys (subdirectories as dir/name), StreamerInfo last
//   orvane root dump FILE NAME [--json]  axes, stored sums, mean, RMS and every cell of a histogram

#include "CommandSupport.h"
#include "Commands.h"

#include <RootIO/File.h>
#include <RootIO/KeyList.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Shortest text that reads back to the same double.
std::string
Number(double v)
{
  char text[32];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, v);
    if (std::strtod(text, nullptr) == v)
      break;
  }
  return text;
}

void
List(const std::string& path, bool json)
{
  const auto file = rootio::File::Open(path);
  std::vector<rootio::ListedKey> keys = rootio::ListAllKeys(*file);
  if (file->HasStreamerInfo())
    keys.push_back({"StreamerInfo", file->GetStreamerInfoKey()});
  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const rootio::ListedKey& k : keys) {
      nlohmann::ordered_json entry;
      entry["name"] = k.fPath;
      entry["cycle"] = k.fKey.fCycle;
      entry["class"] = k.fKey.fClassName;
      list.push_back(entry);
    }
    std::cout << list.dump(1) << "\n";
    return;
  }
  std::printf("%-32s %5s  %-16s %10s %10s  %s\n", "name", "cycle", "class", "bytes", "objlen", "title");
  for (const rootio::ListedKey& k : keys)
    std::printf("%-32s %5d  %-16s %10d %10d  %s\n", k.fPath.c_str(), k.fKey.fCycle, k.fKey.fClassName.c_str(),
                k.fKey.fNbytes, k.fKey.fObjlen, k.fKey.fTitle.c_str());
}

nlohmann::ordered_json
AxisJson(const rootio::Axis& axis)
{
  nlohmann::ordered_json out;
  out["nbins"] = axis.GetNbins();
  out["xmin"] = axis.GetXmin();
  out["xmax"] = axis.GetXmax();
  out["edges"] = axis.GetXbins();
  return out;
}

void
PrintAxis(const char* which, const rootio::Axis& axis)
{
  std::printf("%s axis: %d bins from %s to %s%s\n", which, axis.GetNbins(), Number(axis.GetXmin()).c_str(),
              Number(axis.GetXmax()).c_str(), axis.IsVariableBinSize() ? ", edges:" : "");
  if (axis.IsVariableBinSize()) {
    for (const double edge : axis.GetXbins())
      std::printf(" %s", Number(edge).c_str());
    std::printf("\n");
  }
}

void
Dump(const std::string& path, const std::string& name, bool json)
{
  const auto file = rootio::File::Open(path);
  const std::optional<rootio::Key> key = file->FindKey(name);
  if (!key)
    throw UsageError("no key '" + name + "' in " + path);
  const std::string& cls = key->fClassName;
  const bool is1D = cls == "TH1D" || cls == "TH1F";
  const bool is2D = cls == "TH2D" || cls == "TH2F";
  if (!is1D && !is2D)
    throw UsageError("key '" + name + "' in " + path + " is of class " + cls +
                     ", not a histogram (TH1D, TH1F, TH2D, TH2F)");
  std::unique_ptr<rootio::Hist1D> h1;
  std::unique_ptr<rootio::Hist2D> h2;
  const rootio::Histogram* h;
  if (is1D) {
    h1 = file->Get<rootio::Hist1D>(name);
    h = h1.get();
  } else {
    h2 = file->Get<rootio::Hist2D>(name);
    h = h2.get();
  }
  const double mean = h1 ? h1->GetMean() : h2->GetMean(1);
  const double rms = h1 ? h1->GetRMS() : h2->GetRMS(1);
  if (json) {
    nlohmann::ordered_json out;
    out["name"] = key->fName;
    out["cycle"] = key->fCycle;
    out["class"] = cls;
    out["title"] = h->GetTitle();
    out["xaxis"] = AxisJson(*h->GetXaxis());
    if (h2)
      out["yaxis"] = AxisJson(*h2->GetYaxis());
    out["entries"] = h->GetEntries();
    out["tsumw"] = h->GetTsumw();
    out["tsumw2"] = h->GetTsumw2();
    out["tsumwx"] = h->GetTsumwx();
    out["tsumwx2"] = h->GetTsumwx2();
    if (h2) {
      out["tsumwy"] = h2->GetTsumwy();
      out["tsumwy2"] = h2->GetTsumwy2();
      out["tsumwxy"] = h2->GetTsumwxy();
    }
    out["mean"] = mean;
    out["rms"] = rms;
    out["contents"] = h->GetContents();
    std::cout << out.dump(1) << "\n";
    return;
  }
  std::printf("%s;%d (%s) \"%s\"\n", key->fName.c_str(), key->fCycle, cls.c_str(), h->GetTitle().c_str());
  PrintAxis("x", *h->GetXaxis());
  if (h2)
    PrintAxis("y", *h2->GetYaxis());
  std::printf("entries %s  tsumw %s  tsumw2 %s  tsumwx %s  tsumwx2 %s\n", Number(h->GetEntries()).c_str(),
              Number(h->GetTsumw()).c_str(), Number(h->GetTsumw2()).c_str(), Number(h->GetTsumwx()).c_str(),
              Number(h->GetTsumwx2()).c_str());
  if (h2)
    std::printf("tsumwy %s  tsumwy2 %s  tsumwxy %s  mean y %s  rms y %s\n", Number(h2->GetTsumwy()).c_str(),
                Number(h2->GetTsumwy2()).c_str(), Number(h2->GetTsumwxy()).c_str(), Number(h2->GetMean(2)).c_str(),
                Number(h2->GetRMS(2)).c_str());
  std::printf("mean %s  rms %s\n", Number(mean).c_str(), Number(rms).c_str());
  const int nx = h->GetNbinsX() + 2;
  std::printf(h2 ? "%6s %6s %6s  %s\n" : "%6s %s\n", "cell", h2 ? "ix" : "content", "iy", "content");
  for (int cell = 0; cell < h->GetNcells(); ++cell) {
    if (h2)
      std::printf("%6d %6d %6d  %s\n", cell, cell % nx, cell / nx, Number(h->GetBinContent(cell)).c_str());
    else
      std::printf("%6d %s\n", cell, Number(h->GetBinContent(cell)).c_str());
  }
}

}  // namespace

void
AddRootCommand(CLI::App& application)
{
  CLI::App* root = application.add_subcommand("root", "Look into ROOT files (keys, histograms) without ROOT");
  root->require_subcommand(1);

  auto listPath = std::make_shared<std::string>();
  auto listJson = std::make_shared<bool>(false);
  CLI::App* ls = root->add_subcommand("ls", "List the keys: name, cycle, class, sizes (subdirectories as dir/name)");
  ls->add_option("file", *listPath, "ROOT file")->required();
  ls->add_flag("--json", *listJson, "Print a JSON list of {name, cycle, class}");
  ls->callback([listPath, listJson] { List(*listPath, *listJson); });

  auto dumpPath = std::make_shared<std::string>();
  auto dumpName = std::make_shared<std::string>();
  auto dumpJson = std::make_shared<bool>(false);
  CLI::App* dump = root->add_subcommand(
      "dump", "Print a histogram: axes, stored sums, mean, RMS and all cells (under- and overflow included)");
  dump->add_option("file", *dumpPath, "ROOT file")->required();
  dump->add_option("name", *dumpName, "Key of the histogram: name, dir/name, name;cycle")->required();
  dump->add_flag("--json", *dumpJson, "Print JSON (numbers read back to the same double)");
  dump->callback([dumpPath, dumpName, dumpJson] { Dump(*dumpPath, *dumpName, *dumpJson); });
}

}  // namespace orvane
