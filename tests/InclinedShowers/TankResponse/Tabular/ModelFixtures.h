// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_MODELFIXTURES_H
#define TESTS_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_MODELFIXTURES_H

// Data files and private models of the tabular tank response model for its
// tests: the entries written as a data file in the test's own folder, the
// configuration naming it, and the model built from both with its progress
// output captured.

#include "TankResponseAccess.h"

#include <common/TemporaryDirectory.h>
#include <utl/Branch.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace TabularTankResponseNS::fixture {

using Access = TankResponseAccess;

struct Entry {
  double fXDeg;
  double fY;
  double fDS;
  std::vector<double> fH;
};

inline std::string
EntryXml(const Entry& e)
{
  std::ostringstream xml;
  xml.precision(17);
  xml << "  <node x=\"" << e.fXDeg << "\" y=\"" << e.fY << "\" ds=\"" << e.fDS << "\">";
  for (const double h : e.fH)
    xml << ' ' << h;
  xml << " </node>\n";
  return xml.str();
}

inline std::string
WriteFile(const std::string& name, const std::string& text)
{
  const ::testing::TestInfo* const info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite set-ups run outside any test.
  std::string test = info ? info->name() : ::testing::UnitTest::GetInstance()->current_test_suite()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "tabular_" + test + "_" + name;
  std::ofstream file(path);
  file << text;
  if (!file)
    throw std::runtime_error("cannot write " + path);
  return path;
}

inline std::string
WriteData(const std::vector<Entry>& entries)
{
  std::string xml = "<TabularData>\n";
  for (const Entry& e : entries)
    xml += EntryXml(e);
  return WriteFile("data.xml", xml + "</TabularData>\n");
}

// `extra`: further children, such as "<BuildAllTables>true</BuildAllTables>".
inline utl::Branch
Config(const std::string& dataPath, const unsigned long nMuons, const double smoothing = 0.5,
       const std::string& extra = "")
{
  std::ostringstream xml;
  xml << "<TabularTankResponse><NMuons>" << nMuons << "</NMuons><DataFile>" << dataPath << "</DataFile><PDFSmoothing>"
      << smoothing << "</PDFSmoothing>" << extra << "</TabularTankResponse>";
  return utl::Reader::FromString(xml.str()).GetTopBranch();
}

inline const char* const kBuildAll = "<BuildAllTables> true </BuildAllTables>";

inline Access::Pointer
Build(const std::vector<Entry>& entries, const unsigned long nMuons, const double smoothing = 0.5,
      const std::string& extra = "")
{
  ::testing::internal::CaptureStdout();
  try {
    Access::Pointer model = Access::Build(Config(WriteData(entries), nMuons, smoothing, extra));
    ::testing::internal::GetCapturedStdout();
    return model;
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
}

inline double
Phi(const double x, const double mean, const double sigma)
{
  return 0.5 * std::erfc((x - mean) / (-std::sqrt(2.) * sigma));
}

// The 2 x 2 grid of hand-sized histograms: x = 0°, 10°; y = 1, 2.
inline std::vector<Entry>
SmallGrid()
{
  return {{0, 1, 1, {1, 1}}, {0, 2, 1, {1, 3}}, {10, 1, 1, {2, 1}}, {10, 2, 1, {1, 1, 1}}};
}

// Histograms of a realistic shape, different at every node.
inline std::vector<Entry>
ShapedGrid(const int nx, const int ny, const std::size_t bins)
{
  std::vector<Entry> grid;
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy) {
      std::vector<double> h(bins + ix);
      for (std::size_t i = 0; i < h.size(); ++i) {
        const double s = (i + 0.5) / (bins / 4.);
        h[i] = 1000 * std::pow(s, 1 + 0.3 * iy) * std::exp(-s * (1 + 0.2 * ix)) + (i % 7 == 3 ? 0 : 1e-3);
      }
      grid.push_back({60 + 4. * ix, 2 + 0.25 * iy, 0.05, h});
    }
  return grid;
}

}  // namespace TabularTankResponseNS::fixture

#endif
