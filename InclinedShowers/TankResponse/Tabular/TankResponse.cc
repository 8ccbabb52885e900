#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <InclinedShowers/TankResponse/Tabular/AxisPlacement.h>
#include <InclinedShowers/TankResponse/Tabular/DataFile.h>
#include <InclinedShowers/TankResponse/Tabular/NodeBuilder.h>

#include <utl/MathFunctions.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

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
  const DataFile data = ReadDataFile(configuration.fDataFile);
  // The density's window, PDFSmoothing bins on each side, must not round to
  // nothing.
  if (!(data.fDS * configuration.fSmoothing > 0)) {
    std::ostringstream what;
    what << "PDFSmoothing " << configuration.fSmoothing << " times the bin width ds = " << data.fDS << " VEM of "
         << configuration.fDataFile << " leaves no window for the density";
    ThrowBadEntry(configuration.fSmoothingLocation, what.str());
  }
  RequireTablesFitInMemory(data, configuration.fNMuons, configuration.fNMuonsLocation);
  BuildTables(data, configuration.fNMuons, fMean, fSigma, fCdf);

  fNX = data.fZenith.fN;
  fX = data.fZenith.fLow;
  fDX = data.fZenith.fSpan;
  fNY = data.fDistance.fN;
  fY = data.fDistance.fLow;
  fDY = data.fDistance.fSpan;
  fDS = data.fDS;
  fSmooth = configuration.fSmoothing;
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
