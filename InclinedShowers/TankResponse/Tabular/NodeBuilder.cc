// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/Tabular/NodeBuilder.h>

#include <InclinedShowers/TankResponse/Tabular/Convolution.h>
#include <InclinedShowers/TankResponse/Tabular/DataFile.h>
#include <InclinedShowers/TankResponse/Tabular/TableCache.h>

#include <utl/LibraryOutput.h>
#include <utl/MathFunctions.h>

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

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

  // The power of two the histogram is scaled by, and whether that can only
  // be told by building every level (`check`).
  //
  // The densities of m muons sum to (Σh)^m. Where that power of NMuons
  // leaves the double range the tables would turn into inf, NaN or zeros,
  // so the histogram is scaled by a power of two, which is exact and
  // changes no value while the unscaled sums stay finite and normal.
  // Scaling down can push tiny bins below the normal range, so it is done
  // only where the unscaled sums do overflow; near the limit that is found
  // by building them.
  void Plan(const std::size_t nMuons, double& scale, bool& check) const
  {
    double sum = 0;
    for (const double content : fH)
      sum += content;
    const double bits = std::log2(sum) * nMuons;
    scale = 1;
    check = false;
    if (sum < 1) {
      if (-bits >= 960)
        scale = ToUnit();
    } else if (bits - std::log2(static_cast<double>(nMuons) * fH.size()) > 1025) {
      scale = ToUnit();  // some density of the last level is beyond the range
    } else {
      check = bits >= 1020;
    }
  }

  // Every level at once, for the histograms whose scale only that tells.
  void Build(std::vector<double>* const levels, const std::size_t nMuons, double& mean, double& sigma) const
  {
    double scale = 1;
    bool check = false;
    Plan(nMuons, scale, check);
    if (!Levels(levels, nMuons, mean, sigma, scale, check)) {
      scale = ToUnit();
      Levels(levels, nMuons, mean, sigma, scale, false);
    }
    if (scale != 1)
      UnscaledLastElement(levels[0]);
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

  // The density of one muon, scaled, with the single-muon mean and spread.
  void FirstLevel(std::vector<double>& v, const double scale, double& mean, double& sigma) const;
  // v[i+1] = Σ_j prev[j+1]·zero[i−j+1], prev the density of m muons; the
  // final element stays 0.
  void ConvolvedLevel(std::vector<double>& v, const std::vector<double>& prev, const std::vector<double>& zero,
                      std::size_t m) const;
  // The density of m + 1 muons in `v` turned into its CDF; false if the
  // running sum left the double range.
  bool Accumulate(std::vector<double>& v, std::size_t m, double mean1, double sigma1) const;

 private:
  double ToUnit() const
  {
    double sum = 0;
    for (const double content : fH)
      sum += content;
    return std::ldexp(1., -std::ilogb(sum));
  }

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

  const std::vector<double>& fH;
  const double fDS;
  Convolver& fConvolver;
};

void
NodeBuilder::FirstLevel(std::vector<double>& v, const double scale, double& mean, double& sigma) const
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

void
NodeBuilder::ConvolvedLevel(std::vector<double>& v, const std::vector<double>& prev, const std::vector<double>& zero,
                            const std::size_t m) const
{
  const std::size_t n = fH.size();
  v.resize((m + 1) * n + 1);
  v[0] = 0;
  v.back() = 0;
  fConvolver.Convolve(prev.data() + 1, m * n, zero.data() + 1, n, v.data() + 1);
}

bool
NodeBuilder::Accumulate(std::vector<double>& v, const std::size_t m, const double mean1, const double sigma1) const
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

// The values of level m that the evaluation reads (all but the last
// element) must be finite: a table that holds anything else would answer
// NaN.
void
RequireFiniteLevel(const std::vector<double>& v, const std::size_t m, const std::size_t bins,
                   const std::string& location)
{
  const std::size_t used = (m + 1) * bins;
  for (std::size_t k = 0; k < used; ++k)
    if (!std::isfinite(v[k])) {
      std::ostringstream what;
      what << "the table of " << m + 1 << " muons holds " << v[k] << " at signal bin " << k
           << ": the bin contents are too large, or too far apart in size, for the double range";
      ThrowBadEntry(location, what.str());
    }
}

void
RequireMeanAndSpread(const double mean, const double sigma, const std::string& location)
{
  if (!(sigma > 0) || !std::isfinite(sigma) || !std::isfinite(mean))
    ThrowBadEntry(location, "the single-muon histogram gives no finite mean and positive spread");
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

// One per thread, its buffers reused from node to node.
Convolver&
ThreadConvolver()
{
  thread_local Convolver convolver;
  return convolver;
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

// What building the missing levels of one node needs.
struct NodeTables::Node {
  std::mutex fMutex;
  const DataEntry* fEntry = nullptr;
  double fScale = 1;
  std::vector<double> fZero;    // the density of one muon, scaled
  std::vector<double> fLast;    // the density of the highest level built
  std::exception_ptr fFailure;  // of a level that could not be built, thrown again at every request
};

NodeTables::NodeTables(DataFile file, const std::size_t nMuons, boost::multi_array<double, 2>& mean,
                       boost::multi_array<double, 2>& sigma, boost::multi_array<std::vector<double>, 3>& cdf,
                       std::shared_ptr<const TableCache> cache) :
  fFile(std::move(file)),
  fNMuons(nMuons),
  fNY(fFile.fDistance.fN),
  fMean(mean),
  fSigma(sigma),
  fCdf(cdf),
  fCache(std::move(cache))
{
  const std::size_t nx = fFile.fZenith.fN;
  const std::size_t ny = fNY;
  fMean.resize(boost::extents[nx][ny]);
  fSigma.resize(boost::extents[nx][ny]);
  fCdf.resize(boost::extents[nx][ny][nMuons]);
  std::fill_n(fMean.data(), fMean.num_elements(), 0.);
  std::fill_n(fSigma.data(), fSigma.num_elements(), 0.);
  fReady.reset(new std::atomic<std::size_t>[nx * ny]);
  fNodes.reset(new Node[nx * ny]);
  for (std::size_t k = 0; k < nx * ny; ++k)
    fReady[k].store(0, std::memory_order_relaxed);

  Convolver convolver;
  for (const DataEntry& entry : fFile.fEntries) {
    const std::size_t ix = entry.fIX;
    const std::size_t iy = entry.fIY;
    Node& node = fNodes[ix * ny + iy];
    node.fEntry = &entry;
    if (fCache) {
      fMean[ix][iy] = fCache->Mean(ix, iy);
      fSigma[ix][iy] = fCache->Sigma(ix, iy);
      continue;
    }
    const NodeBuilder builder(entry.fPDF, fFile.fDS, convolver);
    bool check = false;
    builder.Plan(nMuons, node.fScale, check);
    if (check) {
      // Near the end of the double range: only the whole build tells the
      // scale, so this node is built now.
      std::vector<double>* const levels = &fCdf[ix][iy][0];
      builder.Build(levels, nMuons, fMean[ix][iy], fSigma[ix][iy]);
      for (std::size_t m = 0; m < nMuons; ++m)
        RequireFiniteLevel(levels[m], m, entry.fPDF.size(), entry.fLocation);
      fReady[ix * ny + iy].store(nMuons, std::memory_order_relaxed);
      RequireMeanAndSpread(fMean[ix][iy], fSigma[ix][iy], entry.fLocation);
    } else {
      builder.FirstLevel(node.fZero, node.fScale, fMean[ix][iy], fSigma[ix][iy]);
      RequireMeanAndSpread(fMean[ix][iy], fSigma[ix][iy], entry.fLocation);
      // The single-muon tables cost about as much as reading the histogram,
      // and building them here reports the histograms whose tables leave
      // the double range at once.
      Extend(ix * ny + iy, 1);
    }
  }
}

NodeTables::~NodeTables() = default;

void
NodeTables::Extend(const std::size_t k, const std::size_t n) const
{
  Node& node = fNodes[k];
  const std::lock_guard<std::mutex> lock(node.fMutex);
  if (node.fFailure)
    std::rethrow_exception(node.fFailure);
  std::size_t built = fReady[k].load(std::memory_order_relaxed);
  if (built >= n)
    return;
  const DataEntry& entry = *node.fEntry;
  const std::size_t ix = entry.fIX;
  const std::size_t iy = entry.fIY;
  std::vector<double>* const levels = &fCdf[ix][iy][0];
  const NodeBuilder builder(entry.fPDF, fFile.fDS, ThreadConvolver());
  if (fCache) {
    for (; built < n; ++built) {
      const double* const level = fCache->Level(ix, iy, built);
      levels[built].assign(level, level + (built + 1) * entry.fPDF.size() + 1);
      fReady[k].store(built + 1, std::memory_order_release);
    }
    return;
  }
  // Its final size at once: grown level by level, it was reallocated at
  // every level, and a heap that grows and shrinks while other threads
  // fault in their tables' pages makes them wait for the address space.
  if (n > 1)
    node.fLast.reserve((n - 1) * entry.fPDF.size() + 1);
  try {
    for (; built < n; ++built) {
      const std::size_t m = built;
      std::vector<double>& v = levels[m];
      if (m == 0)
        v = node.fZero;
      else
        builder.ConvolvedLevel(v, node.fLast, node.fZero, m);
      if (m + 1 < fNMuons)
        node.fLast = v;  // the density, before the running sum replaces it
      builder.Accumulate(v, m, fMean[ix][iy], fSigma[ix][iy]);
      if (m == 0 && node.fScale != 1)
        builder.UnscaledLastElement(v);
      RequireFiniteLevel(v, m, entry.fPDF.size(), entry.fLocation);
      fReady[k].store(m + 1, std::memory_order_release);
    }
  } catch (...) {
    node.fFailure = std::current_exception();
    throw;
  }
  if (built == fNMuons) {
    std::vector<double>().swap(node.fZero);
    std::vector<double>().swap(node.fLast);
  }
}

void
NodeTables::RequireAll() const
{
  const std::vector<DataEntry>& entries = fFile.fEntries;
  std::vector<std::size_t> order;
  for (std::size_t e = 0; e < entries.size(); ++e)
    if (fReady[entries[e].fIX * fNY + entries[e].fIY].load(std::memory_order_acquire) < fNMuons)
      order.push_back(e);
  utl::PrintLibraryOutput("TabularTankResponse convolving");
  // Entries are handed out one at a time, the longest histograms (the
  // costliest tables) first, so that a thread slowed down by other work on
  // its core holds up the others by one entry at most.
  std::stable_sort(order.begin(), order.end(), [&](const std::size_t a, const std::size_t b) {
    return entries[a].fPDF.size() > entries[b].fPDF.size();
  });
  // Each thread allocates the tables it fills. Taken beforehand by one
  // thread, the 3600 allocations of the example (their first pages faulted
  // in one by one) were a quarter of a 15-thread build.
  std::size_t longest = 0;
  for (const std::size_t e : order)
    longest = std::max(longest, entries[e].fPDF.size());
  // One slot per entry for an exception (an allocation failure, a table
  // leaving the double range), which must not end a worker; every entry is
  // tried, so that the error reported is that of the first bad entry in the
  // file whichever threads took which.
  const std::size_t nOrder = order.size();
  std::vector<std::exception_ptr> failures(entries.size());
  std::atomic<std::size_t> next(0);
  const auto work = [&] {
    // Its largest buffer at once, rather than in steps as the levels grow.
    if (fNMuons > 1 && !fCache)
      ThreadConvolver().Reserve((fNMuons - 1) * longest, longest);
    for (std::size_t k = next.fetch_add(1); k < nOrder; k = next.fetch_add(1)) {
      const DataEntry& entry = entries[order[k]];
      try {
        utl::PrintLibraryOutput(".");  // from several threads: unformatted, as stdio's was
        Require(entry.fIX, entry.fIY, fNMuons);
      } catch (...) {
        failures[order[k]] = std::current_exception();
      }
    }
  };
  // The team: OpenMP's size (OMP_NUM_THREADS, omp_set_num_threads), but
  // plain threads that end when the nodes run out. An OpenMP team's idle
  // threads spin at the closing barrier for milliseconds, and on a shared
  // machine that spinning took the cores from the team's own working
  // threads: 15 threads built slower than 4. The calling thread works too.
  const std::size_t team = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, omp_get_max_threads())), nOrder);
  std::vector<std::thread> workers;
  for (std::size_t t = 1; t < team; ++t) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: fewer do the work
    }
  }
  work();
  for (std::thread& worker : workers)
    worker.join();
  utl::PrintLibraryOutput("\n");
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);
}

bool
NodeTables::Complete() const
{
  const std::size_t cells = fFile.fZenith.fN * fNY;
  for (std::size_t k = 0; k < cells; ++k)
    if (fReady[k].load(std::memory_order_acquire) < fNMuons)
      return false;
  return true;
}

}  // namespace TabularTankResponseNS
