#ifndef ORVANE_TESTS_REALROOTFILES_H
#define ORVANE_TESTS_REALROOTFILES_H

// The real ROOT files written by ROOT and by Geant4's writer, and their
// contents as an independent reader (JSROOT) reads them.

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

namespace orvane::test {

/// Folder of the real files, ending in "/".
inline const std::string kRealRootFiles = std::string(ORVANE_SHARED_TESTDATA_DIR) + "/rootfiles/";

/// expected.json of that folder, read once.
inline const nlohmann::json&
RealRootFileContents()
{
  static const nlohmann::json expected = [] {
    std::ifstream in(kRealRootFiles + "expected.json");
    return nlohmann::json::parse(in);
  }();
  return expected;
}

}  // namespace orvane::test

#endif
