// SPDX-License-Identifier: BSD-3-Clause
// Every real file written by ROOT 5.34 to 6.24 and by Geant4's writer, and
// every histogram key in it, compared with what JSROOT reads from them
// (expected.json): doubles compared exactly.

#include <RootIO/File.h>
#include <common/RealRootFiles.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Reads real ROOT files and compares them with expected values kept as JSON. RealFile runs once
// per file name: it checks the file header, then walks the keys side by side with the expected
// list, decompresses each record and loads the histograms for a full comparison. Two more tests
// check that the JSON and the list of files cover the same names, and that several threads can
// read through one open File.
const std::string& kDir = orvane::test::kRealRootFiles;

const nlohmann::json&
Expected()
{
  return orvane::test::RealRootFileContents();
}

std::vector<double>
Doubles(const nlohmann::json& values)
{
  // Converts each number on its own, so a value that JSON holds as an integer, such as 3, compares
  // as the double 3.0.
  std::vector<double> out;
  for (const auto& v : values)
    out.push_back(v.get<double>());
  return out;
}

void
ExpectAxis(const rootio::Axis& axis, const nlohmann::json& expected, const std::string& where)
{
  EXPECT_EQ(axis.GetNbins(), expected["nbins"].get<int>()) << where;
  EXPECT_EQ(axis.GetXmin(), expected["xmin"].get<double>()) << where;
  EXPECT_EQ(axis.GetXmax(), expected["xmax"].get<double>()) << where;
  EXPECT_EQ(axis.GetXbins(), Doubles(expected["edges"])) << where;
}

class RealFile : public testing::TestWithParam<std::string> {};

TEST_P(RealFile, MatchesWhatJsrootReads)
{
  const nlohmann::json& expected = Expected()[GetParam()];
  ASSERT_FALSE(expected.is_null());
  const auto file = rootio::File::Open(kDir + GetParam());
  EXPECT_EQ(file->GetVersion(), expected["fileVersion"].get<int>());
  EXPECT_EQ(file->GetCompressionSettings(), expected["compress"].get<int>());
  EXPECT_EQ(file->GetEND(), expected["end"].get<std::int64_t>());
  int entries = 0;
  file->GetStreamerInfos(&entries);
  EXPECT_EQ(entries, expected["streamerInfoCount"].get<int>());

  // JSROOT lists the directory's keys, then the StreamerInfo key.
  std::vector<rootio::Key> keys = file->GetListOfKeys();
  keys.push_back(file->GetStreamerInfoKey());
  // Stops here when the lengths differ, because the loop indexes the expected list by the position
  // of the key.
  ASSERT_EQ(keys.size(), expected["keys"].size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const nlohmann::json& want = expected["keys"][i];
    const std::string where = GetParam() + " key " + want["name"].get<std::string>();
    EXPECT_EQ(keys[i].fName, want["name"].get<std::string>()) << where;
    EXPECT_EQ(keys[i].fCycle, want["cycle"].get<int>()) << where;
    EXPECT_EQ(keys[i].fClassName, want["className"].get<std::string>()) << where;
    // Every record decompresses to its stated length, whatever its class.
    EXPECT_EQ(file->ReadPayload(keys[i]).size(), std::size_t(keys[i].fObjlen)) << where;
    // Only histograms have contents in the JSON; other classes are done once their key and payload
    // length agree.
    if (!want.contains("contents"))
      continue;
    // The cycle is part of the name so that each version of a repeated name is compared with its
    // own entry.
    const std::string name = keys[i].fName + ";" + std::to_string(keys[i].fCycle);
    const bool twoD = want.contains("yaxis");
    std::unique_ptr<rootio::Histogram> hist;
    if (twoD) {
      auto h2 = file->Get<rootio::Hist2D>(name);
      ASSERT_TRUE(h2) << where;
      ExpectAxis(*h2->GetYaxis(), want["yaxis"], where + " y");
      EXPECT_EQ(h2->GetTsumwy(), want["tsumwy"].get<double>()) << where;
      EXPECT_EQ(h2->GetTsumwy2(), want["tsumwy2"].get<double>()) << where;
      EXPECT_EQ(h2->GetTsumwxy(), want["tsumwxy"].get<double>()) << where;
      // The move empties h2, so the checks that need a Hist2D come first; from here the base class
      // is enough for both kinds.
      hist = std::move(h2);
    } else {
      hist = file->Get<rootio::Hist1D>(name);
      ASSERT_TRUE(hist) << where;
    }
    EXPECT_EQ(hist->GetClassName(), want["className"].get<std::string>()) << where;
    EXPECT_EQ(hist->GetTitle(), want["title"].get<std::string>()) << where;
    ExpectAxis(*hist->GetXaxis(), want["xaxis"], where + " x");
    EXPECT_EQ(hist->GetEntries(), want["entries"].get<double>()) << where;
    EXPECT_EQ(hist->GetTsumw(), want["tsumw"].get<double>()) << where;
    EXPECT_EQ(hist->GetTsumw2(), want["tsumw2"].get<double>()) << where;
    EXPECT_EQ(hist->GetTsumwx(), want["tsumwx"].get<double>()) << where;
    EXPECT_EQ(hist->GetTsumwx2(), want["tsumwx2"].get<double>()) << where;
    EXPECT_EQ(hist->GetContents(), Doubles(want["contents"])) << where;
    EXPECT_EQ(hist->GetNFunctions(), want["nfunctions"].get<int>()) << where;
  }
}

std::string
TestName(const testing::TestParamInfo<std::string>& info)
{
  // Cuts off the five characters of .root; the loop then turns what GoogleTest does not accept in
  // a test name into underscores, so gauss-h2.root gives gauss_h2. Names that differ just in such
  // characters would clash.
  std::string name = info.param.substr(0, info.param.size() - 5);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)))
      c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(ExpectedJson, RealFile, testing::ValuesIn(orvane::test::kRealRootFileNames), TestName);

// The file of expected values must list every real file, so none goes untested.
TEST(RealFiles, EveryRootFileIsInExpectedJson)
{
  const nlohmann::json& expected = Expected();
  for (const std::string& name : orvane::test::kRealRootFileNames)
    EXPECT_TRUE(expected.contains(name)) << name;
  // With each name found above, equal counts also rule out entries for files that are not in the
  // list.
  EXPECT_EQ(expected.size(), orvane::test::kRealRootFileNames.size());
}

}  // namespace

namespace {

// One open File serves several threads at once (the histogram muon profile
// keeps its file open and loads histograms while events are processed).
TEST(RealFiles, ConcurrentGetsFromOneFileAgree)
{
  const auto file = rootio::File::Open(kDir + "gauss-h2.root");
  // Read before the threads start, and copied, because the histogram is gone at the end of this
  // statement.
  const std::vector<double> reference = file->Get<rootio::Hist2D>("h2d-var")->GetContents();
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
        if (file->Get<rootio::Hist2D>("h2d-var")->GetContents() != reference)
          ++mismatches;
    });
  // The threads hold references to file, reference and mismatches, so they must end before the
  // count is read and those locals go away.
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
