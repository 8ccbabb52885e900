// SPDX-License-Identifier: BSD-3-Clause
#include "BenchmarkSupport.h"

#include <utl/Reader.h>

#include <boost/lexical_cast.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

const std::string kExample = std::string(ORVANE_SOURCE_DIR) + "/examples/TabularTankResponse.xml";

// Sends standard output to /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout()
  {
    // Text already buffered must go to the real output before descriptor 1 is redirected.
    std::fflush(stdout);
    fSaved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout()
  {
    // Flushes while descriptor 1 still points to /dev/null; otherwise text buffered during the
    // quiet period would appear after the restore.
    std::fflush(stdout);
    dup2(fSaved, 1);
    close(fSaved);
  }
  // A copy would restore and close the same saved descriptor twice.
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int fSaved;
};

// Value of one /proc/self/status field in bytes, or 0 if no line starts with it. The kernel
// reports kB, so "VmRSS: 2048 kB" gives 2048 * 1024 = 2097152.
std::size_t
StatusField(const std::string& field)
{
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) {
      std::istringstream values(line.substr(field.size() + 1));
      std::size_t kB = 0;
      values >> kB;
      return kB * 1024;
    }
  return 0;
}

}  // namespace

utl::Branch
ExampleConfiguration()
{
  return utl::Reader(kExample).GetTopBranch();
}

Access::Pointer
BuildQuietly(const utl::Branch& configuration)
{
  const QuietStdout quiet;
  // The whole construction: every table, as at configuration time (the
  // model otherwise builds a node's tables when a query first needs them).
  Access::Pointer model = Access::Build(configuration);
  model->BuildAllTables();
  return model;
}

std::vector<Node>
ExampleNodes()
{
  const utl::Branch configuration = ExampleConfiguration();
  const utl::Branch file = configuration.GetChild("DataFile");
  std::string name;
  file.GetData(name);
  const utl::Branch root = utl::Reader(file.ResolvePath(name)).GetTopBranch();
  std::vector<Node> nodes;
  for (utl::Branch entry = root.GetFirstChild(); entry; entry = entry.GetNextSibling()) {
    const utl::AttributeMap attributes = entry.GetAttributes();
    Node node;
    // A missing attribute or malformed number throws here, so no partly filled node is returned.
    node.fX = boost::lexical_cast<double>(attributes.at("x"));
    node.fY = boost::lexical_cast<double>(attributes.at("y"));
    node.fDS = boost::lexical_cast<double>(attributes.at("ds"));
    entry.GetData(node.fH);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::size_t
ResidentBytes()
{
  return StatusField("VmRSS");
}

std::size_t
PeakResidentBytes()
{
  return StatusField("VmHWM");
}

// On Linux, writing 5 to clear_refs lowers VmHWM to the current resident size. Call this before
// the step to be measured and PeakResidentBytes after it, or the peak includes earlier
// allocations.
void
ResetPeakResident()
{
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
