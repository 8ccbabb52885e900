#include <InclinedShowers/TankResponse/Tabular/NodeBuilder.h>

#include <InclinedShowers/TankResponse/Tabular/Convolution.h>
#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include <utl/LibraryOutput.h>
#include <utl/MathFunctions.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <sstream>

namespace TabularTankResponseNS {

namespace {

// Builds the CDF tables of one node: densities of 1 … nMuons muons by
// repeated convolution, then their running sums with the Gaussian tail.
// `levels` points to the node's nMuons vectors.
class NodeBuilder {
 public:
  NodeBuilder(const std::vector<double>& h, const double ds, Convolver& convolver) :
    fH(h), fDS(ds), fConvolver(convolver)
  {}

  void Build(std::vector<double>* const levels, const std::size_t nMuons, double& mean, double& sigma) const
  {
    // The densities of m muons sum to (Σh)^m. Where that power of NMuons
    // leaves the double range the tables would turn into inf, NaN or zeros,
    // so the histogram is scaled by a power of two, which is exact and
    // changes no value while the unscaled sums stay finite and normal.
    // Scaling down can push tiny bins below the normal range, so it is done
    // only where the unscaled sums do overflow; near the limit that is
    // found by building them.
    double sum = 0;
    for (const double content : fH)
      sum += content;
    const double toUnit = std::ldexp(1., -std::ilogb(sum));
    const double bits = std::log2(sum) * nMuons;
    double scale = 1;
    bool check = false;
    if (sum < 1) {
      if (-bits >= 960)
        scale = toUnit;
    } else if (bits - std::log2(static_cast<double>(nMuons) * fH.size()) > 1025) {
      scale = toUnit;  // some density of the last level is beyond the range
    } else {
      check = bits >= 1020;
    }
    if (!Levels(levels, nMuons, mean, sigma, scale, check)) {
      scale = toUnit;
      Levels(levels, nMuons, mean, sigma, scale, false);
    }
    if (scale != 1)
      UnscaledLastElement(levels[0]);
  }

 private:
  // Both phases for all levels; with `check`, false as soon as a density or
  // a running sum is not finite.
  bool Levels(std::vector<double>* const levels, const std::size_t nMuons, double& mean, double& sigma,
              const double scale, const bool check) const
  {
    FirstLevel(levels[0], scale, mean, sigma);
    for (std::size_t m = 1; m < nMuons; ++m) {
      ConvolvedLevel(levels[m], levels[m - 1], levels[0], m);
      if (check && !std::all_of(levels[m].begin(), levels[m].end(), [](const double d) { return std::isfinite(d); }))
        return false;
    }
    for (std::size_t m = 0; m < nMuons; ++m)
      if (!Accumulate(levels[m], m, mean, sigma) && check)
        return false;
    return true;
  }

  // The single-muon vector's last element is never read, but keeps what the
  // unscaled sums leave there: the running sum of the histogram if all its
  // bins are positive, else its last bin.
  void UnscaledLastElement(std::vector<double>& v) const
  {
    const std::size_t n = fH.size();
    double running = 0;
    std::size_t pos = 0;
    while (pos < n && fH[pos] > 0)
      running += fH[pos++];
    v[n] = pos == n ? running : fH[n - 1];
  }

  void FirstLevel(std::vector<double>& v, const double scale, double& mean, double& sigma) const
  {
    const std::size_t n = fH.size();
    v.assign(n + 1, 0.);
    double sum = 0;
    double vsum = 0;
    double vvsum = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double h = fH[i] * scale;
      v[i + 1] = h;
      sum += h;
      vsum += (i + 0.5) * h;
      // Second moment of a density flat over bin i: i² + i + 1/3.
      vvsum += (static_cast<double>(i) * (i + 1) + 1. / 3) * h;
    }
    vsum *= fDS;
    vvsum *= fDS * fDS;
    mean = vsum / sum;
    sigma = std::sqrt(vvsum / sum - mean * mean);
  }

  // v[i+1] = Σ_j prev[j+1]·zero[i−j+1]; the final element stays 0.
  void ConvolvedLevel(std::vector<double>& v, const std::vector<double>& prev, const std::vector<double>& zero,
                      const std::size_t m) const
  {
    const std::size_t n = fH.size();
    v.resize((m + 1) * n + 1);
    v[0] = 0;
    v.back() = 0;
    fConvolver.Convolve(prev.data() + 1, m * n, zero.data() + 1, n, v.data() + 1);
  }

  // False if the running sum left the double range.
  bool Accumulate(std::vector<double>& v, const std::size_t m, const double mean1, const double sigma1) const
  {
    const std::size_t length = (m + 1) * fH.size();
    // The running sum covers the leading run of positive bins only.
    std::size_t pos = 0;
    while (pos < length && v[pos + 1] > 0) {
      v[pos + 1] += v[pos];
      ++pos;
    }
    const bool finite = std::isfinite(v[pos]);
    const double mean = (m + 1) * mean1;
    const double sigma = std::sqrt(static_cast<double>(m + 1)) * sigma1;
    const double cTrans = utl::NormalCDF((pos + 0.5) * fDS, mean, sigma);
    // The same quotient for every j, divided once.
    const double toTransition = pos > 0 ? cTrans / v[pos] : 0;
    for (std::size_t j = 0; j < pos; ++j)
      v[j] = toTransition * v[j];
    // Beyond mean + 6√2σ, erfc's argument is below −6 and the normal CDF
    // rounds to 1 exactly; writing it saves most of the erfc calls of the
    // long upper tails of the many-muon levels.
    const double one = mean + 6 * utl::kSqrt2 * sigma;
    std::size_t j = pos;
    for (; j < length; ++j) {
      const double signal = (j + 0.5) * fDS;
      if (signal > one)
        break;
      v[j] = utl::NormalCDF(signal, mean, sigma);
    }
    std::fill(v.begin() + j, v.begin() + length, 1.);
    return finite;
  }

  const std::vector<double>& fH;
  const double fDS;
  Convolver& fConvolver;
};

// The values the evaluation reads (all but each level's last element) must
// be finite: a table that holds anything else would answer NaN.
void
RequireFiniteTables(const std::vector<double>* const levels, const std::size_t nMuons, const std::size_t bins,
                    const std::string& location)
{
  for (std::size_t m = 0; m < nMuons; ++m) {
    const std::vector<double>& v = levels[m];
    const std::size_t used = (m + 1) * bins;
    for (std::size_t k = 0; k < used; ++k)
      if (!std::isfinite(v[k])) {
        std::ostringstream what;
        what << "the table of " << m + 1 << " muons holds " << v[k] << " at signal bin " << k
             << ": the bin contents are too large, or too far apart in size, for the double range";
        ThrowBadEntry(location, what.str());
      }
  }
}

// Bytes of the tables of one node, or the largest size_t if that overflows.
std::size_t
NodeTableBytes(const std::size_t n, const std::size_t nMuons)
{
  const long double doubles = static_cast<long double>(n) * nMuons * (nMuons + 1) / 2 + nMuons;
  const long double bytes = doubles * sizeof(double);
  return bytes < static_cast<long double>(std::numeric_limits<std::size_t>::max())
             ? static_cast<std::size_t>(bytes)
             : std::numeric_limits<std::size_t>::max();
}

}  // namespace

void
RequireTablesFitInMemory(const DataFile& file, const std::size_t nMuons, const std::string& location)
{
  long double tableBytes = 0;
  for (const DataEntry& entry : file.fEntries)
    tableBytes += NodeTableBytes(entry.fPDF.size(), nMuons);
  const long double memoryBytes = static_cast<long double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  if (memoryBytes > 0 && tableBytes > memoryBytes) {
    std::ostringstream what;
    what << "NMuons = " << nMuons << " needs " << static_cast<double>(tableBytes / 1e9)
         << " GB of tables for the data file " << file.fFileName << ", more than the machine's memory";
    ThrowBadEntry(location, what.str());
  }
}

void
BuildTables(const DataFile& file, const std::size_t nMuons, boost::multi_array<double, 2>& mean,
            boost::multi_array<double, 2>& sigma, boost::multi_array<std::vector<double>, 3>& cdf)
{
  const std::vector<DataEntry>& entries = file.fEntries;
  const std::size_t nx = file.fZenith.fN;
  const std::size_t ny = file.fDistance.fN;
  mean.resize(boost::extents[nx][ny]);
  sigma.resize(boost::extents[nx][ny]);
  cdf.resize(boost::extents[nx][ny][nMuons]);
  std::fill_n(mean.data(), mean.num_elements(), 0.);
  std::fill_n(sigma.data(), sigma.num_elements(), 0.);

  utl::PrintLibraryOutput("TabularTankResponse convolving");
  // Entries are handed out one at a time, the longest histograms (the
  // costliest tables) first, so that a thread slowed down by other work on
  // its core holds up the others by one entry at most. Each entry is built
  // by one thread in the same order of operations whichever thread it is,
  // so the tables do not depend on the division.
  const std::size_t nEntries = entries.size();
  std::vector<std::size_t> order(nEntries);
  for (std::size_t e = 0; e < nEntries; ++e)
    order[e] = e;
  std::stable_sort(order.begin(), order.end(), [&](const std::size_t a, const std::size_t b) {
    return entries[a].fPDF.size() > entries[b].fPDF.size();
  });
  // One slot per entry for an exception (an allocation failure, a table
  // leaving the double range), which must not leave the parallel region;
  // every entry is tried, so that the error reported is that of the first
  // bad entry in the file whichever threads took which.
  std::vector<std::exception_ptr> failures(nEntries);
#pragma omp parallel
  {
    Convolver convolver;
#pragma omp for schedule(dynamic, 1)
    for (std::size_t k = 0; k < nEntries; ++k) {
      const DataEntry& entry = entries[order[k]];
      try {
        utl::PrintLibraryOutput(".");  // from several threads: unformatted, as stdio's was
        const std::size_t ix = entry.fIX;
        const std::size_t iy = entry.fIY;
        NodeBuilder(entry.fPDF, file.fDS, convolver).Build(&cdf[ix][iy][0], nMuons, mean[ix][iy], sigma[ix][iy]);
        RequireFiniteTables(&cdf[ix][iy][0], nMuons, entry.fPDF.size(), entry.fLocation);
      } catch (...) {
        failures[order[k]] = std::current_exception();
      }
    }
  }
  utl::PrintLibraryOutput("\n");
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);

  for (const DataEntry& entry : entries) {
    const std::size_t ix = entry.fIX;
    const std::size_t iy = entry.fIY;
    if (!(sigma[ix][iy] > 0) || !std::isfinite(sigma[ix][iy]) || !std::isfinite(mean[ix][iy]))
      ThrowBadEntry(entry.fLocation, "the single-muon histogram gives no finite mean and positive spread");
  }
}

}  // namespace TabularTankResponseNS
