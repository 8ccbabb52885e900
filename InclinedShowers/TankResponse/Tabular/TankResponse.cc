// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <InclinedShowers/TankResponse/Tabular/AxisPlacement.h>
#include <InclinedShowers/TankResponse/Tabular/DataFile.h>
#include <InclinedShowers/TankResponse/Tabular/NodeBuilder.h>
#include <InclinedShowers/TankResponse/Tabular/TableCache.h>

#include <utl/ErrorLogger.h>
#include <utl/MathFunctions.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>

// The model in three stages: the data file read into checked entries
// (DataFile.h), the tables of its nodes built (NodeBuilder.h), and here the
// configuration and the evaluation of the tables.

namespace TabularTankResponseNS {

namespace {

double
sqrt(const unsigned long x)
{
  return std::sqrt(static_cast<double>(x));
}

// The children of "TabularTankResponse", checked.
struct Configuration {
  unsigned long fNMuons = 0;
  std::string fNMuonsLocation;
  std::string fDataFile;  // resolved against the configuration file
  double fSmoothing = 0;
  std::string fSmoothingLocation;
  bool fBuildAllTables = false;
  std::string fTableCache;  // empty: none
};

Configuration
ReadConfiguration(const utl::Branch& branch)
{
  Configuration configuration;
  const utl::Branch nMuonsBranch = branch.GetChild("NMuons");
  nMuonsBranch.GetData(configuration.fNMuons);
  configuration.fNMuonsLocation = nMuonsBranch.GetLocation();
  if (configuration.fNMuons == 0)
    ThrowBadEntry(configuration.fNMuonsLocation, "NMuons must be at least 1");

  const utl::Branch dataFileBranch = branch.GetChild("DataFile");
  std::string dataFile;
  dataFileBranch.GetData(dataFile);

  const utl::Branch smoothingBranch = branch.GetChild("PDFSmoothing");
  smoothingBranch.GetData(configuration.fSmoothing);
  configuration.fSmoothingLocation = smoothingBranch.GetLocation();
  if (!(configuration.fSmoothing > 0) || !std::isfinite(configuration.fSmoothing)) {
    std::ostringstream what;
    what << "PDFSmoothing must be a positive number of signal bins, found " << configuration.fSmoothing;
    ThrowBadEntry(smoothingBranch.GetLocation(), what.str());
  }
  configuration.fDataFile = dataFileBranch.ResolvePath(dataFile);
  if (const utl::Branch buildAll = branch.GetChild("BuildAllTables"))
    buildAll.GetData(configuration.fBuildAllTables);
  if (const utl::Branch cacheBranch = branch.GetChild("TableCache")) {
    std::string cache;
    cacheBranch.GetData(cache);
    // Without a name, beside the data file.
    configuration.fTableCache = cache.empty() ? configuration.fDataFile + ".tables" : cacheBranch.ResolvePath(cache);
  }
  return configuration;
}

}  // namespace

TankResponse&
TankResponse::GetInstance(const utl::Branch branch)
{
  return tls::OneInstance<TankResponse>(kElementName, branch, [](const utl::Branch& b) { return new TankResponse(b); });
}

std::unique_ptr<tls::VTankResponse>
TankResponse::Create(const utl::Branch& branch)
{
  return std::unique_ptr<tls::VTankResponse>(new TankResponse(branch));
}

TankResponse::TankResponse(const utl::Branch& branch)
{
  const Configuration configuration = ReadConfiguration(branch);
  DataFile data = ReadDataFile(configuration.fDataFile);
  // The density's window, PDFSmoothing bins on each side, must not round to
  // nothing.
  if (!(data.fDS * configuration.fSmoothing > 0)) {
    std::ostringstream what;
    what << "PDFSmoothing " << configuration.fSmoothing << " times the bin width ds = " << data.fDS << " VEM of "
         << configuration.fDataFile << " leaves no window for the density";
    ThrowBadEntry(configuration.fSmoothingLocation, what.str());
  }
  RequireTablesFitInMemory(data, configuration.fNMuons, configuration.fNMuonsLocation);

  fNX = data.fZenith.fN;
  fX = data.fZenith.fLow;
  fDX = data.fZenith.fSpan;
  fNY = data.fDistance.fN;
  fY = data.fDistance.fLow;
  fDY = data.fDistance.fSpan;
  fDS = data.fDS;
  fSmooth = configuration.fSmoothing;
  if (configuration.fTableCache.empty()) {
    fTables.reset(new NodeTables(std::move(data), configuration.fNMuons, fMean, fSigma, fCdf));
    if (configuration.fBuildAllTables)
      fTables->RequireAll();
  } else {
    UseTableCache(configuration.fTableCache, std::move(data), configuration.fNMuons, configuration.fBuildAllTables);
  }
}

// Maps the cache if it holds the tables of this data file; else builds them
// all and writes the cache again.
void
TankResponse::UseTableCache(const std::string& path, DataFile data, const std::size_t nMuons, const bool buildAll)
{
  const std::uint64_t hash = ContentHash(data.fFileName);
  std::string reason;
  std::shared_ptr<const TableCache> cache = TableCache::Open(path, data, hash, nMuons, reason);
  if (cache) {
    fTables.reset(new NodeTables(std::move(data), nMuons, fMean, fSigma, fCdf, std::move(cache)));
    if (buildAll)
      fTables->RequireAll();
    return;
  }
  if (reason != std::strerror(ENOENT)) {
    std::ostringstream message;
    message << "TabularTankResponse: table cache " << path << " refused (" << reason << "); building it again";
    ORVANE_WARNING(message);
  }
  fTables.reset(new NodeTables(std::move(data), nMuons, fMean, fSigma, fCdf));
  fTables->RequireAll();
  try {
    TableCache::Write(path, fTables->GetFile(), hash, nMuons, fMean, fSigma, fCdf);
  } catch (const std::system_error& error) {
    std::ostringstream message;
    message << "TabularTankResponse: the table cache is not kept: " << error.what();
    ORVANE_WARNING(message);
  }
}

TankResponse::~TankResponse() = default;

void
TankResponse::BuildAllTables() const
{
  if (!fTables->Complete())
    fTables->RequireAll();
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
  // A corner of weight 0 adds 0 whatever its finite table holds, so its
  // table is neither read nor built (a query on a grid line needs two
  // nodes, on a node one).
  const auto corner = [&](const std::size_t ix, const std::size_t iy, const double weight) {
    if (weight == 0)
      return 0.;
    fTables->Require(ix, iy, nmuons);
    const double m = nmuons * fMean[ix][iy];
    const double s = sqrtN * fSigma[ix][iy];
    return TableCdf(fCdf[ix][iy][nmuons - 1], fDS, m + z * s, m, s);
  };
  const double p00 = corner(c.fIX, c.fIY, c.fW00);
  const double p01 = corner(c.fIX, c.fIY1, c.fW01);
  const double p10 = corner(c.fIX1, c.fIY, c.fW10);
  const double p11 = corner(c.fIX1, c.fIY1, c.fW11);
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
  double lo = std::max(signal - h, 0.);
  double hi = signal + h;
  // Where the window rounds to nothing, 0/0 is no answer: at signal = -h,
  // where the cut at 0 closes it, the window is taken uncut; where h is
  // below the spacing of doubles at the signal (a huge signal, a tiny bin
  // width), the window is the neighbouring doubles.
  if (hi == lo) {
    lo = signal - h;
    if (hi == lo) {
      lo = std::nextafter(signal, -HUGE_VAL);
      hi = std::nextafter(signal, HUGE_VAL);
    }
  }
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
