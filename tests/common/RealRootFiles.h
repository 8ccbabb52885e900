// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_COMMON_REALROOTFILES_H
#define TESTS_COMMON_REALROOTFILES_H

// The real ROOT files written by ROOT and by Geant4's writer (kept in
// tests/data/rootfiles), and their contents as an independent reader (JSROOT)
// reads them. Nothing here touches a file before a test asks for it, so a
// missing file fails that test instead of the test program's start.

#include <nlohmann/json.hpp>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::test {

/// Folder of the real files, ending in "/".
inline const std::string kRealRootFiles = std::string(ORVANE_TESTDATA_DIR) + "/rootfiles/";

/// Every real file; expected.json must describe each of them.
inline const std::vector<std::string> kRealRootFileNames = {"gauss-h1.root",
                                                            "gauss-h2.root",
                                                            "uproot-histograms.root",
                                                            "uproot-issue-722.root",
                                                            "uproot-hepdata-example.root",
                                                            "uproot-issue-250.root",
                                                            "uproot-HZZ-lz4.root",
                                                            "uproot-HZZ-zstd.root",
                                                            "uproot-HZZ-lzma.root"};

/// expected.json of that folder, read on first use; throws naming the file
/// when it is missing or not JSON.
inline const nlohmann::json&
RealRootFileContents()
{
  static const nlohmann::json expected = [] {
    const std::string path = kRealRootFiles + "expected.json";
    std::ifstream in(path);
    if (!in)
      throw std::runtime_error("cannot open " + path);
    try {
      return nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
      throw std::runtime_error(path + ": " + e.what());
    }
  }();
  return expected;
}

}  // namespace orvane::test

#endif
