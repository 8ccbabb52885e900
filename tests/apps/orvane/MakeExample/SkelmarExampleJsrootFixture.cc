// SPDX-License-Identifier: BSD-3-Clause
// Puts a copy of a Skelmar data file into a folder, with beside it a JSON of
// every value our reader finds in it, in the form the JSROOT cross-check of
// the ROOT-file layer compares (tests/RootIO/JsrootCheck.mjs).
// Usage: SkelmarExampleJsrootFixture <data file> <output folder>

#include <RootIO/File.h>
#include <RootIO/Hist1D.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

// Copies the given data file into the output folder, reads the copy back key by key through
// rootio, and gathers what it finds into one JSON document beside it. The loop adds one object per
// histogram to an array, and the document is written only once the keys have been read and the
// histograms counted. Failures thrown on the way end in the catch block with status 1, while a
// wrong number of arguments gives 2.
int
main(int argc, char** argv)
{
  if (argc != 3) {
    std::cerr << "usage: SkelmarExampleJsrootFixture <data file> <output folder>\n";
    return 2;
  }
  try {
    const std::filesystem::path folder(argv[2]);
    std::filesystem::create_directories(folder);
    const std::filesystem::path copy = folder / "skelmar-example.root";
    // Without overwrite_existing a second run into the same folder would throw, since copy_file
    // refuses an existing target.
    std::filesystem::copy_file(argv[1], copy, std::filesystem::copy_options::overwrite_existing);

    const auto file = rootio::File::Open(copy.string());
    nlohmann::json keys = nlohmann::json::array();
    int histograms = 0;
    for (const rootio::Key& key : file->GetListOfKeys()) {
      // Asking for name;cycle, such as p60_1;1, reads the very key being listed, even where a file
      // holds several cycles of one name.
      const auto h = file->Get<rootio::Hist1D>(key.fName + ";" + std::to_string(key.fCycle));
      if (!h)
        throw std::runtime_error("key " + key.fName + " is not a histogram");
      const rootio::Axis& axis = *h->GetXaxis();
      keys.push_back({{"name", key.fName},
                      {"cycle", key.fCycle},
                      {"className", key.fClassName},
                      {"title", h->GetTitle()},
                      {"xaxis",
                       {{"nbins", axis.GetNbins()},
                        {"xmin", axis.GetXmin()},
                        {"xmax", axis.GetXmax()},
                        {"edges", axis.GetXbins()},
                        {"title", axis.GetTitle()}}},
                      {"entries", h->GetEntries()},
                      {"tsumw", h->GetTsumw()},
                      {"tsumw2", h->GetTsumw2()},
                      {"tsumwx", h->GetTsumwx()},
                      {"tsumwx2", h->GetTsumwx2()},
                      {"contents", h->GetContents()},
                      {"sumw2", h->GetSumw2()}});
      ++histograms;
    }
    // Zeniths from 60 to 88 in steps of 2 make (88 - 60) / 2 + 1 = 15 histograms.
    if (histograms != 15)
      throw std::runtime_error("expected the 15 histograms p60_1 ... p88_1, found " + std::to_string(histograms));
    std::ofstream json(folder / "skelmar-example.json");
    json << nlohmann::json{{"compression", file->GetCompressionSettings()},
                           {"keys", keys},
                           {"subdirectoryKeys", nlohmann::json::array()}}
                .dump()
         << "\n";
    if (!json)
      throw std::runtime_error("cannot write the JSON beside " + copy.string());
  } catch (const std::exception& error) {
    std::cerr << "SkelmarExampleJsrootFixture: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
