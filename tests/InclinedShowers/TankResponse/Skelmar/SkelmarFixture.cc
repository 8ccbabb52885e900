// SPDX-License-Identifier: BSD-3-Clause
#include "SkelmarFixture.h"

#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

namespace skelmartest {

// Puts suite and test name into the path, so tests that use the same file name do not overwrite
// each other. Outside a running test there is no test info and "global" takes its place.
std::string
TempPath(const std::string& name)
{
  const ::testing::TestInfo* const info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "global";
  // Names of parameterised tests contain slashes, which would act as directory separators.
  for (char& c : test)
    if (c == '/')
      c = '_';
  return orvane::test::ProcessTemporaryDirectory() + "skelmar-" + test + "-" + name;
}

void
WriteSkelmarFile(const std::string& path, const std::map<int, Contents>& histograms, const double xmin,
                 const double xmax)
{
  rootio::Writer writer(path, 1);
  for (const auto& [degrees, contents] : histograms) {
    const std::string name = "p" + std::to_string(degrees) + "_1";
    rootio::Hist1D histogram(name, "single-muon signal", contents.size(), xmin, xmax);
    // Histogram bins count from 1, as bin 0 is the underflow, so contents[i] goes to bin i + 1.
    // Zero contents are not filled and leave the bin empty.
    for (std::size_t i = 0; i < contents.size(); ++i)
      if (contents[i] != 0)
        histogram.Fill(histogram.GetBinCenter(i + 1), contents[i]);
    writer.Write(histogram);
  }
  writer.Close();
}

std::map<int, Contents>
AllAngles(const std::function<Contents(int)>& contents)
{
  std::map<int, Contents> histograms;
  // The step of 2° gives (88 − 60) / 2 + 1 = 15 histograms.
  for (int degrees = 60; degrees <= 88; degrees += 2)
    histograms[degrees] = contents(degrees);
  return histograms;
}

}  // namespace skelmartest
