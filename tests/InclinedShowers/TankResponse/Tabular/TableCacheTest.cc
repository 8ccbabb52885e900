// SPDX-License-Identifier: BSD-3-Clause
// The tabular model's table cache file (TableCache.h): a model that maps a
// cache has the full build's tables bit for bit; a cache that does not
// belong to the data, the NMuons or the library version, or that is cut
// short, is refused in one line naming the file and why, and written again;
// a kill while it is written leaves none or a whole one.

#include "ModelFixtures.h"
#include "TankResponseAccess.h"

#include <common/ChildProcess.h>
#include <utl/ErrorLogger.h>
#include <utl/Units.h>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TabularTankResponseNS::fixture;
using TabularTankResponseNS::TankResponse;

const std::size_t kMuons = 8;

std::string
Slurp(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string
CacheChild(const std::string& path)
{
  return "<TableCache> " + path + " </TableCache>";
}

// A model on `data` with the cache `cache`; its standard output (the
// progress of a full build) and its log lines.
struct CachedModel {
  Access::Pointer fModel;
  std::string fOutput;
  std::string fLog;
};

CachedModel
BuildCached(const std::string& data, const std::string& cache, const std::size_t nMuons = kMuons)
{
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  ::testing::internal::CaptureStdout();
  CachedModel built;
  built.fModel = Access::Build(Config(data, nMuons, 0.5, CacheChild(cache)));
  built.fOutput = ::testing::internal::GetCapturedStdout();
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  built.fLog = log.str();
  return built;
}

bool
SameTables(const TankResponse& a, const TankResponse& b)
{
  const auto& ca = Access::Cdf(a);
  const auto& cb = Access::Cdf(b);
  if (ca.num_elements() != cb.num_elements())
    return false;
  for (std::size_t k = 0; k < ca.num_elements(); ++k) {
    const std::vector<double>& x = ca.data()[k];
    const std::vector<double>& y = cb.data()[k];
    if (x.size() != y.size() || std::memcmp(x.data(), y.data(), x.size() * sizeof(double)) != 0)
      return false;
  }
  const auto& ma = Access::Mean(a);
  const auto& mb = Access::Mean(b);
  const auto& sa = Access::Sigma(a);
  const auto& sb = Access::Sigma(b);
  return std::memcmp(ma.data(), mb.data(), ma.num_elements() * sizeof(double)) == 0 &&
         std::memcmp(sa.data(), sb.data(), sa.num_elements() * sizeof(double)) == 0;
}

TEST(TabularTableCache, AMappedCacheGivesTheFullBuildsTablesWithoutBuilding)
{
  const std::string data = WriteData(ShapedGrid(3, 2, 30));
  const std::string cache = data + ".cache";
  std::filesystem::remove(cache);
  const auto full = Build(ShapedGrid(3, 2, 30), kMuons, 0.5, kBuildAll);

  const CachedModel first = BuildCached(data, cache);
  EXPECT_EQ(first.fLog, "");  // no file yet: nothing to refuse
  EXPECT_NE(first.fOutput.find("convolving"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists(cache));

  const CachedModel second = BuildCached(data, cache);
  EXPECT_EQ(second.fLog, "");
  EXPECT_EQ(second.fOutput, "");
  // Copied when first needed, like built ones.
  EXPECT_TRUE(Access::CdfAsBuilt(*second.fModel)[2][1][kMuons - 1].empty());
  const double theta = 65 * utl::degree;
  EXPECT_EQ(second.fModel->CDF(2.5, theta, 200, 5), full->CDF(2.5, theta, 200, 5));
  EXPECT_EQ(second.fModel->PDF(1.5, theta, 200, 3), full->PDF(1.5, theta, 200, 3));
  EXPECT_TRUE(SameTables(*full, *first.fModel));
  EXPECT_TRUE(SameTables(*full, *second.fModel));
}

TEST(TabularTableCache, WithoutANameTheCacheLiesBesideTheDataFile)
{
  const std::string data = WriteData(SmallGrid());
  std::filesystem::remove(data + ".tables");
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  ::testing::internal::CaptureStdout();
  Access::Build(Config(data, 2, 0.5, "<TableCache/>"));
  ::testing::internal::GetCapturedStdout();
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  EXPECT_TRUE(std::filesystem::exists(data + ".tables")) << log.str();
}

// What makes a cache not belong: each case spoils a good cache (or the data
// file) and names the reason the refusal must give.
struct Spoiled {
  const char* fName;
  std::function<void(const std::string& data, const std::string& cache)> fSpoil;
  const char* fReason;
  std::size_t fNMuons;
};

void
Truncate(const std::string& path, const std::size_t size)
{
  std::filesystem::resize_file(path, size);
}

void
Overwrite(const std::string& path, const std::size_t offset, const std::string& bytes)
{
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const Spoiled kSpoiled[] = {
    {"DataFileChanged",
     [](const std::string& data, const std::string&) { std::ofstream(data, std::ios::app) << "<!-- -->\n"; },
     "changed since it was written", kMuons},
    {"CutShort",
     [](const std::string&, const std::string& cache) { Truncate(cache, std::filesystem::file_size(cache) - 8); },
     "cut short", kMuons},
    {"CutInTheHeader", [](const std::string&, const std::string& cache) { Truncate(cache, 20); }, "cut short", kMuons},
    // The version field follows the 16-byte magic and the 8-byte format.
    {"OtherVersion",
     [](const std::string&, const std::string& cache) { Overwrite(cache, 24, std::string("0.0.1\0", 6)); },
     "written by libOrvaneTools 0.0.1", kMuons},
    {"OtherNMuons", [](const std::string&, const std::string&) {}, "written for NMuons = 8", kMuons + 1},
    {"NotACache", [](const std::string&, const std::string& cache) { std::ofstream(cache) << "<TabularData/>"; },
     "not a table cache", kMuons},
};

void
PrintTo(const Spoiled& c, std::ostream* os)
{
  *os << c.fName;
}

class TabularTableCacheRefused : public ::testing::TestWithParam<Spoiled> {};

TEST_P(TabularTableCacheRefused, InOneLineNamingTheFileAndWhyAndIsWrittenAgain)
{
  const Spoiled& c = GetParam();
  const std::string data = WriteData(ShapedGrid(3, 2, 30));
  const std::string cache = data + ".cache";
  std::filesystem::remove(cache);
  BuildCached(data, cache);
  c.fSpoil(data, cache);

  const CachedModel refused = BuildCached(data, cache, c.fNMuons);
  std::vector<std::string> lines;
  std::istringstream log(refused.fLog);
  for (std::string line; std::getline(log, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << refused.fLog;
  EXPECT_NE(lines[0].find("table cache " + cache + " refused"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(c.fReason), std::string::npos) << lines[0];
  EXPECT_NE(refused.fOutput.find("convolving"), std::string::npos);

  // Rebuilt: the next model maps it without a word, and has the tables of a
  // model built without any cache.
  const CachedModel again = BuildCached(data, cache, c.fNMuons);
  EXPECT_EQ(again.fLog, "");
  EXPECT_EQ(again.fOutput, "");
  ::testing::internal::CaptureStdout();
  const auto plain = Access::Build(Config(data, c.fNMuons, 0.5, kBuildAll));
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(SameTables(*plain, *again.fModel));
}

INSTANTIATE_TEST_SUITE_P(TabularTableCache, TabularTableCacheRefused, ::testing::ValuesIn(kSpoiled),
                         [](const ::testing::TestParamInfo<Spoiled>& spoiled) {
                           return std::string(spoiled.param.fName);
                         });

// Runs `work` in a child process and waits for it: the test process itself
// never starts the OpenMP team, so that the children it forks can.
void
InChild(const std::function<void()>& work)
{
  const pid_t child = orvane::test::ForkQuietChild(work);
  ASSERT_GE(child, 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Two data files share one cache path, so that every model built rewrites
// it; children that build in turn are killed at moments spread over about
// one and a half builds. After each kill the cache is absent (every other
// kill starts without one) or the whole cache of one of the two files.
TEST(TabularTableCache, KillWhileWritingLeavesNoneOrAWholeFile)
{
  const std::string folder = orvane::test::ProcessTemporaryDirectory();
  std::vector<std::string> data;
  for (int v = 0; v < 2; ++v) {
    std::vector<Entry> grid = ShapedGrid(4, 3, 60);
    grid[0].fH[5] += v;
    data.push_back(WriteFile("kill" + std::to_string(v) + ".xml", [&] {
      std::string xml = "<TabularData>\n";
      for (const Entry& e : grid)
        xml += EntryXml(e);
      return xml + "</TabularData>\n";
    }()));
  }
  const std::string cache = folder + "tabular_kill.cache";
  const auto build = [&](const int v) { Access::Build(Config(data[v], 20, 0.5, CacheChild(cache))); };

  std::filesystem::remove(cache);
  const auto start = std::chrono::steady_clock::now();
  InChild([&] { build(1); });
  const std::string second = Slurp(cache);
  InChild([&] { build(0); });
  const std::string first = Slurp(cache);
  const double run = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 2;
  ASSERT_NE(first, second);

  const int kills = 24;
  int whole = 0;
  for (int k = 0; k < kills; ++k) {
    if (k % 2 == 0)
      std::filesystem::remove(cache);
    orvane::test::KillDuring(
        [&] {
          for (int n = 0;; ++n)
            build(n % 2);
        },
        orvane::test::KillMoment(k, kills, 1.5 * run));
    if (!std::filesystem::exists(cache))
      continue;
    const std::string now = Slurp(cache);
    ASSERT_TRUE(now == first || now == second) << "kill " << k << " of " << kills << ": " << now.size() << " bytes";
    ++whole;
  }
  EXPECT_GT(whole, 0);
  // No temporary is left behind once the next writer has tidied up (one
  // of the two builds rewrites the cache, whichever version it holds).
  InChild([&] { build(1); });
  InChild([&] { build(0); });
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    EXPECT_EQ(entry.path().filename().string().find(".tabular_kill.cache.tmp"), std::string::npos) << entry.path();
}

}  // namespace
