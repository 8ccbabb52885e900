#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <InclinedShowers/TankResponse/Tabular/AxisPlacement.h>
#include <InclinedShowers/TankResponse/Tabular/Convolution.h>

#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <omp.h>
#include <unistd.h>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace TabularTankResponseNS {

namespace {

// One data-file entry, kept only while the tables are built.
struct PdfData {
  double fX = 0;
  double fY = 0;
  std::vector<double> fPDF;
};

// The conversion error of an attribute, still a boost::bad_lexical_cast for
// callers that catch that, but saying which attribute of which entry failed.
class AttributeCastError : public boost::bad_lexical_cast {
 public:
  explicit AttributeCastError(std::string message) : fMessage(std::move(message)) {}
  const char* what() const noexcept override { return fMessage.c_str(); }

 private:
  std::string fMessage;
};

double
ReadAttribute(const utl::Branch& entry, const utl::AttributeMap& attributes, const std::string& name)
{
  const auto found = attributes.find(name);
  if (found == attributes.end())
    throw AttributeCastError(entry.GetLocation() + ": attribute \"" + name + "\" is missing");
  try {
    return boost::lexical_cast<double>(found->second);
  } catch (const boost::bad_lexical_cast&) {
    throw AttributeCastError(entry.GetLocation() + ": attribute " + name + "=\"" + found->second +
                             "\" is not a number");
  }
}

[[noreturn]] void
ThrowBadEntry(const std::string& location, const std::string& what)
{
  throw utl::InvalidConfigurationException(location + ": " + what);
}

bool
IsOutside(const double value, const double (&range)[2])
{
  return std::isnan(range[0]) || range[0] > value || value > range[1];
}

void
Extend(double (&range)[2], const double value)
{
  if (range[0] > value || std::isnan(range[0]))
    range[0] = value;
  if (value > range[1] || std::isnan(range[1]))
    range[1] = value;
}

// Node index of a coordinate on an axis of n nodes over [lo, hi], rounded
// half away from zero.
std::size_t
NodeIndex(const double value, const double (&range)[2], const std::size_t n)
{
  return static_cast<std::size_t>(std::round((value - range[0]) / (range[1] - range[0]) * (n - 1)));
}

double
sqrt(const unsigned long x)
{
  return std::sqrt(static_cast<double>(x));
}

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

std::string
Degrees(const double x)
{
  std::ostringstream text;
  text << x / utl::degree << " deg";
  return text.str();
}

}  // namespace

TankResponse&
TankResponse::GetInstance(const utl::Branch branch)
{
  static TankResponse instance(branch);
  static const tls::InstanceConfiguration builtFrom("TabularTankResponse", branch);
  builtFrom.WarnIfOther(branch);
  return instance;
}

std::unique_ptr<tls::VTankResponse>
TankResponse::Create(const utl::Branch& branch)
{
  return std::unique_ptr<tls::VTankResponse>(new TankResponse(branch));
}

TankResponse::TankResponse(const utl::Branch& branch)
{
  const utl::Branch nMuonsBranch = branch.GetChild("NMuons");
  unsigned long nMuons = 0;
  nMuonsBranch.GetData(nMuons);
  if (nMuons == 0)
    ThrowBadEntry(nMuonsBranch.GetLocation(), "NMuons must be at least 1");

  const utl::Branch dataFileBranch = branch.GetChild("DataFile");
  std::string dataFile;
  dataFileBranch.GetData(dataFile);

  const utl::Branch smoothingBranch = branch.GetChild("PDFSmoothing");
  smoothingBranch.GetData(fSmooth);
  if (!(fSmooth > 0) || !std::isfinite(fSmooth)) {
    std::ostringstream what;
    what << "PDFSmoothing must be a positive number of signal bins, found " << fSmooth;
    ThrowBadEntry(smoothingBranch.GetLocation(), what.str());
  }

  std::vector<PdfData> entries;
  std::vector<std::string> locations;
  double xrange[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  double yrange[2] = {xrange[0], xrange[1]};
  std::string fileName;
  bool mixedBinWidths = false;
  {
    utl::Branch root;
    {
      const utl::Reader reader(dataFileBranch.ResolvePath(dataFile), utl::Reader::eNONE);
      root = reader.GetTopBranch();
    }
    fileName = root.GetFileName();
    for (utl::Branch entry = root.GetFirstChild(); entry; entry = entry.GetNextSibling()) {
      const std::string location = entry.GetLocation();
      const utl::AttributeMap attributes = entry.GetAttributes();
      const double x = ReadAttribute(entry, attributes, "x") * utl::degree;
      const double y = ReadAttribute(entry, attributes, "y");
      const double ds = ReadAttribute(entry, attributes, "ds");
      if (!std::isfinite(x) || !std::isfinite(y))
        ThrowBadEntry(location, "the zenith \"x\" and distance \"y\" must be finite numbers");
      if (!(ds > 0) || !std::isfinite(ds))
        ThrowBadEntry(location, "the bin width ds=\"" + attributes.at("ds") + "\" must be positive");
      mixedBinWidths = mixedBinWidths || (!entries.empty() && ds != fDS);
      fDS = ds;

      if (IsOutside(x, xrange)) {
        ++fNX;
        Extend(xrange, x);
      }
      if (IsOutside(y, yrange)) {
        ++fNY;
        Extend(yrange, y);
      }

      PdfData data;
      data.fX = x;
      data.fY = y;
      entry.GetData(data.fPDF);
      if (data.fPDF.empty())
        ThrowBadEntry(location, "the single-muon histogram has no bins");
      double sum = 0;
      for (const double content : data.fPDF) {
        if (!(content >= 0) || !std::isfinite(content)) {
          std::ostringstream what;
          what << "histogram bin contents must be finite and non-negative, found " << content;
          ThrowBadEntry(location, what.str());
        }
        sum += content;
      }
      if (!(sum > 0) || !std::isfinite(sum))
        ThrowBadEntry(location, "the single-muon histogram has no content");
      entries.push_back(std::move(data));
      locations.push_back(location);
    }
  }  // the document is released before the tables are allocated

  if (entries.empty())
    ThrowBadEntry(fileName, "the data file has no entries");
  if (fNX < 2)
    ThrowBadEntry(fileName, "all " + std::to_string(entries.size()) + " entries have the zenith " + Degrees(xrange[0]) +
                                "; the table needs at least two zenith values");
  if (mixedBinWidths) {
    std::ostringstream message;
    message << fileName << ": the entries have different bin widths ds; the last one, " << fDS
            << " VEM, is used for all of them";
    ORVANE_WARNING(message);
  }

  // Finite values whose span overflows would place every node at a NaN index.
  if (!std::isfinite(xrange[1] - xrange[0]) || !std::isfinite(yrange[1] - yrange[0]))
    ThrowBadEntry(fileName, "the zenith \"x\" or distance \"y\" values span more than the range of a double");
  if (yrange[0] == yrange[1]) {
    yrange[0] = 0;
    yrange[1] = 1;
  }
  fX = xrange[0];
  fDX = xrange[1] - xrange[0];
  fY = yrange[0];
  fDY = yrange[1] - yrange[0];

  // Each cell is written by the thread of its entry, so every cell must have
  // exactly one entry: two would race, none would leave a table to read.
  const std::size_t nEntries = entries.size();
  std::vector<std::pair<std::size_t, std::size_t>> cells(nEntries);
  {
    // Kept by cell rather than as an fNX x fNY array: entries that never
    // repeat a coordinate span a grid of nEntries² cells.
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> owner;
    for (std::size_t e = 0; e < nEntries; ++e) {
      const std::size_t ix = NodeIndex(entries[e].fX, xrange, fNX);
      const std::size_t iy = NodeIndex(entries[e].fY, yrange, fNY);
      const auto [slot, isNew] = owner.emplace(std::make_pair(ix, iy), e);
      const std::size_t first = slot->second;
      if (!isNew) {
        std::ostringstream what;
        what << "second entry for grid cell (" << ix << ", " << iy << ") of the " << fNX << " x " << fNY
             << " grid (x = " << Degrees(entries[e].fX) << ", y = " << entries[e].fY << "), first given at "
             << locations[first]
             << "; list the zenith values in increasing order and the distances increasing within each zenith";
        ThrowBadEntry(locations[e], what.str());
      }
      cells[e] = {ix, iy};
    }
    // With a cell missing, one of the first nEntries + 1 cells is missing.
    for (std::size_t ix = 0; ix < fNX; ++ix)
      for (std::size_t iy = 0; iy < fNY; ++iy)
        if (owner.count({ix, iy}) == 0) {
          std::ostringstream what;
          what << "no entry for grid cell (" << ix << ", " << iy << ") of the " << fNX << " x " << fNY
               << " grid, at x = " << Degrees(fX + ix * fDX / (fNX - 1))
               << ", y = " << (fNY > 1 ? fY + iy * fDY / (fNY - 1) : entries.front().fY)
               << " (the grid must be regular and complete)";
          ThrowBadEntry(fileName, what.str());
        }
  }

  long double tableBytes = 0;
  for (const PdfData& data : entries)
    tableBytes += NodeTableBytes(data.fPDF.size(), nMuons);
  const long double memoryBytes = static_cast<long double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
  if (memoryBytes > 0 && tableBytes > memoryBytes) {
    std::ostringstream what;
    what << "NMuons = " << nMuons << " needs " << static_cast<double>(tableBytes / 1e9)
         << " GB of tables for the data file " << fileName << ", more than the machine's memory";
    ThrowBadEntry(nMuonsBranch.GetLocation(), what.str());
  }

  fMean.resize(boost::extents[fNX][fNY]);
  fSigma.resize(boost::extents[fNX][fNY]);
  fCdf.resize(boost::extents[fNX][fNY][nMuons]);
  std::fill_n(fMean.data(), fMean.num_elements(), 0.);
  std::fill_n(fSigma.data(), fSigma.num_elements(), 0.);

  std::fputs("TabularTankResponse convolving", stdout);
  std::fflush(stdout);
  // Entries are handed out one at a time, the longest histograms (the
  // costliest tables) first, so that a thread slowed down by other work on
  // its core holds up the others by one entry at most. Each entry is built
  // by one thread in the same order of operations whichever thread it is,
  // so the tables do not depend on the division.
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
      const std::size_t e = order[k];
      try {
        std::fputc('.', stdout);
        std::fflush(stdout);
        const auto [ix, iy] = cells[e];
        NodeBuilder(entries[e].fPDF, fDS, convolver).Build(&fCdf[ix][iy][0], nMuons, fMean[ix][iy], fSigma[ix][iy]);
        RequireFiniteTables(&fCdf[ix][iy][0], nMuons, entries[e].fPDF.size(), locations[e]);
      } catch (...) {
        failures[e] = std::current_exception();
      }
    }
  }
  std::fputc('\n', stdout);
  std::fflush(stdout);
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);

  for (std::size_t e = 0; e < nEntries; ++e) {
    const auto [ix, iy] = cells[e];
    if (!(fSigma[ix][iy] > 0) || !std::isfinite(fSigma[ix][iy]) || !std::isfinite(fMean[ix][iy]))
      ThrowBadEntry(locations[e], "the single-muon histogram gives no finite mean and positive spread");
  }
}

namespace {

// The Gaussian fallback, kept out of line so that the table lookups of the
// four corners stay inlined next to each other and their cache misses
// overlap.
__attribute__((noinline)) double
GaussianCdf(const double signal, const double mean, const double sigma)
{
  return utl::NormalCDF(signal, mean, sigma);
}

inline double
TableCdf(const std::vector<double>& v, const double ds, const double signal, const double mean, const double sigma)
{
  if (std::isnan(signal))
    return signal;
  if (signal <= 0)
    return 0;
  // The last element holds no CDF value, and the one before is only ever an
  // upper interpolation node.
  const std::size_t interpolated = v.size() - 2;
  if (signal >= interpolated * ds)
    return GaussianCdf(signal, mean, sigma);
  // A signal just below the last node may divide to exactly its index; the
  // interpolation then gives that node's value (f = 0).
  const double t = signal / ds;
  const std::size_t k = static_cast<std::size_t>(t);
  if (k > interpolated)
    return GaussianCdf(signal, mean, sigma);
  const double f = t - k;
  return (1 - f) * v[k] + f * v[k + 1];
}

}  // namespace

double
TankResponse::EvaluateCdf(const std::vector<double>& v, const double signal, const double mean,
                          const double sigma) const
{
  return TableCdf(v, fDS, signal, mean, sigma);
}

// The four grid cells around a query point and their bilinear weights.
struct TankResponse::Corners {
  std::size_t fIX = 0;
  std::size_t fIX1 = 0;
  std::size_t fIY = 0;
  std::size_t fIY1 = 0;
  double fW00 = 0;
  double fW01 = 0;
  double fW10 = 0;
  double fW11 = 0;

  // Σ w·table over the corners, in the order 00, 01, 10, 11.
  double Interpolate(const boost::multi_array<double, 2>& table) const
  {
    return fW00 * table[fIX][fIY] + fW01 * table[fIX][fIY1] + fW10 * table[fIX1][fIY] + fW11 * table[fIX1][fIY1];
  }
};

TankResponse::Corners
TankResponse::FindCorners(const double theta, const double r) const
{
  Corners c;
  double zx = 0;
  double zy = 0;
  Trafo(c.fIX, zx, theta, fNX, fX, fDX);
  Trafo(c.fIY, zy, std::log10(r), fNY, fY, fDY);
  c.fIX1 = std::min(c.fIX + 1, fNX - 1);
  c.fIY1 = std::min(c.fIY + 1, fNY - 1);
  c.fW00 = (1 - zx) * (1 - zy);
  c.fW01 = (1 - zx) * zy;
  c.fW10 = zx * (1 - zy);
  c.fW11 = zx * zy;
  return c;
}

double
TankResponse::Mean(const double theta, const double r, const unsigned long nmuons) const
{
  return nmuons * FindCorners(theta, r).Interpolate(fMean);
}

double
TankResponse::StDev(const double theta, const double r, const unsigned long nmuons) const
{
  return sqrt(nmuons) * FindCorners(theta, r).Interpolate(fSigma);
}

// The class is final, so Mean and StDev are computed here from the corners
// already found rather than through the virtual calls, which would find
// them again (the same numbers, at three times the cost).
double
TankResponse::CdfAt(const Corners& c, const double signalmax, const unsigned long nmuons) const
{
  if (nmuons == 0)
    return signalmax > 0 ? 1 : 0;
  const double mean = nmuons * c.Interpolate(fMean);
  const double sigma = sqrt(nmuons) * c.Interpolate(fSigma);
  if (nmuons > fCdf.shape()[2])
    return utl::NormalCDF(signalmax, mean, sigma);

  // Each corner is read as many of its own standard deviations from its own
  // mean as signalmax lies from the interpolated ones, so that distributions
  // of different scale are not smeared into each other.
  const double z = (signalmax - mean) / sigma;
  const double sqrtN = sqrt(nmuons);
  const auto corner = [&](const std::size_t ix, const std::size_t iy) {
    const double m = nmuons * fMean[ix][iy];
    const double s = sqrtN * fSigma[ix][iy];
    return TableCdf(fCdf[ix][iy][nmuons - 1], fDS, m + z * s, m, s);
  };
  const double p00 = corner(c.fIX, c.fIY);
  const double p01 = corner(c.fIX, c.fIY1);
  const double p10 = corner(c.fIX1, c.fIY);
  const double p11 = corner(c.fIX1, c.fIY1);
  return c.fW00 * p00 + c.fW01 * p01 + c.fW10 * p10 + c.fW11 * p11;
}

double
TankResponse::CDF(const double signalmax, const double theta, const double r, const unsigned long nmuons) const
{
  if (nmuons == 0)
    return signalmax > 0 ? 1 : 0;
  return CdfAt(FindCorners(theta, r), signalmax, nmuons);
}

double
TankResponse::PDF(const double signal, const double theta, const double r, const unsigned long nmuons) const
{
  const Corners c = FindCorners(theta, r);
  if (nmuons > fCdf.shape()[2])
    return utl::NormalPDF(signal, nmuons * c.Interpolate(fMean), sqrt(nmuons) * c.Interpolate(fSigma));
  const double h = fDS * fSmooth;
  const double lo = std::max(signal - h, 0.);
  const double hi = signal + h;
  const double cdfLo = CdfAt(c, lo, nmuons);
  const double cdfHi = CdfAt(c, hi, nmuons);
  return (cdfHi - cdfLo) / (hi - lo);
}

double
TankResponse::GetThetaMin() const
{
  return fX;
}

double
TankResponse::GetThetaMax() const
{
  return fX + fDX;
}

double
TankResponse::GetRadiusMin() const
{
  return std::pow(10., fY);
}

double
TankResponse::GetRadiusMax() const
{
  return std::pow(10., fY + fDY);
}

}  // namespace TabularTankResponseNS
