/*
 * Loads the example configuration and its nodes, builds models from it without their console
 * output, computes one node's tables by direct loops, and reads the process's memory use.
 * BuildQuietly and ExampleNodes start from the same XML, so a model and the plain tables can be
 * compared node by node. The memory functions belong together: reset the peak, do the work, then
 * read the peak.
 */
#include <BenchmarkSupport.h>

#include <utl/MathFunctions.h>
#include <utl/Reader.h>

#include <boost/lexical_cast.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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
    // Flushing before the switch sends text already buffered to the real output; the destructor
    // flushes again so that text printed meanwhile goes to /dev/null.
    std::fflush(stdout);
    fSaved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout()
  {
    std::fflush(stdout);
    dup2(fSaved, 1);
    close(fSaved);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int fSaved;
};

std::size_t
StatusField(const std::string& field)
{
  std::ifstream status("/proc/self/status");
  // The colon keeps a field from matching a longer name. A line with 2048 kB returns 2097152, a
  // missing field 0.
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
  return Access::Build(configuration);
}

std::vector<Node>
ExampleNodes()
{
  const utl::Branch configuration = ExampleConfiguration();
  const utl::Branch file = configuration.GetChild("DataFile");
  std::string name;
  file.GetData(name);
  const utl::Branch root = utl::Reader(file.ResolvePath(name)).GetTopBranch();
  // File order is kept, because BuildBenchmark derives the grid position from the index.
  std::vector<Node> nodes;
  for (utl::Branch entry = root.GetFirstChild(); entry; entry = entry.GetNextSibling()) {
    const utl::AttributeMap attributes = entry.GetAttributes();
    Node node;
    node.fX = boost::lexical_cast<double>(attributes.at("x"));
    node.fY = boost::lexical_cast<double>(attributes.at("y"));
    node.fDS = boost::lexical_cast<double>(attributes.at("ds"));
    entry.GetData(node.fH);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<std::vector<double>>
PlainLevels(const std::vector<double>& h, const double ds, const std::size_t nMuons, double& mean, double& sigma)
{
  const std::size_t n = h.size();
  std::vector<std::vector<double>> v(nMuons);
  for (std::size_t m = 0; m < nMuons; ++m) {
    // Bin i sits at index i + 1, so the running sum can later be formed in place from the 0 at
    // index 0.
    v[m].assign((m + 1) * n + 1, 0.);
    if (m == 0) {
      double sum = 0, vsum = 0, vvsum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        v[0][i + 1] = h[i];
        sum += h[i];
        vsum += (i + 0.5) * h[i];
        // i(i + 1) + 1/3 is the mean square position within bin i, in bin widths: 7/3 for i = 1.
        vvsum += (double(i) * (i + 1) + 1. / 3) * h[i];
      }
      vsum *= ds;
      vvsum *= ds * ds;
      mean = vsum / sum;
      sigma = std::sqrt(vvsum / sum - mean * mean);
      continue;
    }
    for (std::size_t i = 0; i < (m + 1) * n; ++i) {
      double s = 0;
      // The bounds keep both factors inside their histograms: for n = 200, m = 1, i = 250, j runs
      // from 51 to 199.
      for (std::size_t j = (i < n ? 0 : i - n + 1); j <= std::min(i, m * n - 1); ++j)
        s += v[m - 1][j + 1] * v[0][i - j + 1];
      v[m][i + 1] = s;
    }
  }
  // A separate pass, since each convolution needs the previous level still as a density.
  for (std::size_t m = 0; m < nMuons; ++m) {
    const std::size_t length = (m + 1) * n;
    std::size_t pos = 0;
    while (pos < length && v[m][pos + 1] > 0) {
      v[m][pos + 1] += v[m][pos];
      ++pos;
    }
    const double mu = (m + 1) * mean;
    const double sd = std::sqrt(m + 1.) * sigma;
    const double cTrans = utl::NormalCDF((pos + 0.5) * ds, mu, sd);
    // Scaling comes before the tail loop, which overwrites the divisor v[m][pos].
    for (std::size_t j = 0; j < pos; ++j)
      v[m][j] = cTrans / v[m][pos] * v[m][j];
    for (std::size_t j = pos; j < length; ++j)
      v[m][j] = utl::NormalCDF((j + 0.5) * ds, mu, sd);
  }
  return v;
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

void
ResetPeakResident()
{
  // Writing 5 resets the kernel's peak, VmHWM, to the current resident size.
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace bench
