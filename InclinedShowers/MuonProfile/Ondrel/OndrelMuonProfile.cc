// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h>

#include <InclinedShowers/ModelRootFile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <tls/TankGeometry.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/NoDataForModelException.h>
#include <utl/Units.h>

#include <cmath>
#include <sstream>

namespace OndrelMuonProfileNS {

namespace {

// Half-width [m] of the square inside which the maps are interpolated; the
// last bin centres of 100 m maps over ±4000 m lie on it.
constexpr double kInterpolationEdge = 3950;
// At this energy the energy factor in SetProfile is 1, leaving only fNMuonScale.
constexpr double kReferenceEnergy = 1e19;
// Zenith [deg] of grid index 0, and the highest zenith a shower can have.
constexpr double kGridThetaMin = 60;
constexpr double kThetaLimit = 90;
// The declination in degrees as the division gives it (3.9200000000000004,
// one step above the literal 3.92): small mapped azimuths show the difference.
constexpr double kDeclinationDeg = tls::kDeclination / utl::degree;
// The azimuths whose mapping 90 − φ − 3.92 needs at most one turn added and
// one fold to land in [0, 180].
constexpr double kPhiMapLow = 90 - kDeclinationDeg - 360;
constexpr double kPhiMapHigh = 90 - kDeclinationDeg + 360;

// Puts the branch location in front, so the message points at the offending configuration element.
// It does not return, so code after a failed check can rely on the condition.
[[noreturn]] void
Reject(const utl::Branch& branch, const std::string& what)
{
  throw utl::InvalidConfigurationException(branch.GetLocation() + ": " + what);
}

double
FoldAzimuth(const double phi)
{
  double a = 90 - phi - kDeclinationDeg;
  if (a < 0)
    a = a + 360;
  if (a > 180)
    a = 360 - a;
  return a;
}

}  // namespace

// Bilinear interpolation between the four bin centres around (x, y). FindBin gives the bin that
// contains the point; where the point lies below that bin's centre, the lower neighbour becomes
// the first of the pair. With 100 m bins, x = 30 lies in the bin centred on 50, so the pair is -50
// and 50 and zx = 0.8.
double
InterpolateHistrogram(const rootio::Hist2D& h, const double x, const double y)
{
  const rootio::Axis& xAxis = *h.GetXaxis();
  const rootio::Axis& yAxis = *h.GetYaxis();
  int ix = xAxis.FindBin(x);
  int iy = yAxis.FindBin(y);

  // A point in the first bin starts from bin 2 and the step below brings it back to bin 1. Without
  // this, a point just left of the first centre, as rounding at the interpolation edge can
  // produce, would pair bin 1 with the underflow bin.
  if (ix == 1)
    ix = 2;
  if (ix == xAxis.GetNbins() + 1)
    ix = xAxis.GetNbins();

  double x1 = xAxis.GetBinCenter(ix);
  if (x < x1) {
    --ix;
    x1 = xAxis.GetBinCenter(ix);
  }
  const double x2 = xAxis.GetBinCenter(ix + 1);

  double y1 = yAxis.GetBinCenter(iy);
  if (y < y1) {
    --iy;
    y1 = yAxis.GetBinCenter(iy);
  }
  const double y2 = yAxis.GetBinCenter(iy + 1);

  const double v00 = h.GetBinContent(ix, iy);
  const double v01 = h.GetBinContent(ix, iy + 1);
  const double v10 = h.GetBinContent(ix + 1, iy);
  const double v11 = h.GetBinContent(ix + 1, iy + 1);

  const double zx = (x - x1) / (x2 - x1);
  const double zy = (y - y1) / (y2 - y1);
  return (1 - zx) * (1 - zy) * v00 + (1 - zx) * zy * v01 + zx * (1 - zy) * v10 + zx * zy * v11;
}

// Continues the density outward along the ray at angle zeta, taking its logarithm as linear in
// sqrt(r). The slope comes from the map values at 0.9 rmax and rmax, for example 3555 m and 3950
// m. At r = rmax the result is the interpolated edge value, so the two regimes join without a
// step. Both samples must be positive for their logarithms to be finite.
double
Extrapolate(const rootio::Hist2D& h, const double rmax, const double r, const double zeta)
{
  const double cosZeta = std::cos(zeta);
  const double sinZeta = std::sin(zeta);
  const double a = std::log(InterpolateHistrogram(h, rmax * cosZeta, rmax * sinZeta));
  const double rInner = 0.9 * rmax;
  const double g = (a - std::log(InterpolateHistrogram(h, rInner * cosZeta, rInner * sinZeta))) /
                   (std::sqrt(rmax) - std::sqrt(rInner));
  return std::exp(a + g * (std::sqrt(r) - std::sqrt(rmax)));
}

// Checks the whole zenith range before opening the file, because the grid index functions convert
// to unsigned and need zeniths that round to 60° or more. WarnOfMissingMaps and SetProfile then
// need both the range and the open file.
OndrelMuonProfile::OndrelMuonProfile(const utl::Branch topBranch)
{
  const utl::Branch nMuModel = topBranch.GetChild("nMuModel");
  nMuModel.GetChild("exponent").GetData(fExponent);
  nMuModel.GetChild("scale").GetData(fNMuonScale);

  const utl::Branch thetaRange = topBranch.GetChild("thetaRange");
  thetaRange.GetData(fThetaRange);
  // Must come before the first access to elements 0 and 1.
  if (fThetaRange.size() < 2)
    Reject(thetaRange, "thetaRange needs 2 values (θmin θmax), found " + std::to_string(fThetaRange.size()));
  const double thetaMinDeg = fThetaRange[0] / utl::degree;
  const double thetaMaxDeg = fThetaRange[1] / utl::degree;
  // NaN would slip through the comparisons below, since each of them is false for it.
  if (!std::isfinite(thetaMinDeg) || !std::isfinite(thetaMaxDeg))
    Reject(thetaRange, "thetaRange values must be finite");
  if (fThetaRange[0] > fThetaRange[1])
    Reject(thetaRange, "thetaRange has θmin above θmax");
  // The zenith grid starts at 60°: a lower zenith has no grid line below it.
  if (approx(thetaMinDeg, 0.001) < kGridThetaMin) {
    std::ostringstream what;
    what << "thetaRange starts at " << thetaMinDeg << " deg, below the lowest zenith of the density maps ("
         << kGridThetaMin << " deg)";
    Reject(thetaRange, what.str());
  }
  // Rounded as the grid rounds, so that 90° given as 1.5708 rad still passes.
  if (approx(thetaMaxDeg, 0.001) > kThetaLimit) {
    std::ostringstream what;
    what << "thetaRange ends at " << thetaMaxDeg << " deg, above " << kThetaLimit << " deg";
    Reject(thetaRange, what.str());
  }

  const utl::Branch directory = topBranch.GetChild("directory");
  std::string name;
  directory.GetData(name);
  const std::string path = directory.ResolvePath(name);
  fDensity = tls::OpenModelFile<utl::NoDataForModelException>(path, "Could not read histogram file " + path + "\n");

  WarnOfMissingMaps();
  // Zenith 0 is clamped to the lower end of the range, so this loads the maps for that end at
  // azimuth 0 and throws if one is missing. With a range starting at 60° the maps are h60085 and
  // h60090, as azimuth 0 maps to 86.08.
  SetProfile(0, 0, kReferenceEnergy);
}

void
OndrelMuonProfile::WarnOfMissingMaps() const
{
  // Only the first profile's maps are required here; the others fail when a
  // shower needs them, so say now which ones the zenith range will miss.
  const unsigned int low = Theta2IndexLower(fThetaRange[0] / utl::degree);
  const unsigned int up = Theta2IndexUpper(fThetaRange[1] / utl::degree);
  std::vector<std::string> missing;
  unsigned int expected = 0;
  for (unsigned int i = low; i <= up; ++i)
    for (unsigned int p = 0; p <= 180; p += 5, ++expected)
      if (!fDensity->FindKey(HistogramName(i, p)))
        missing.push_back(HistogramName(i, p));
  if (missing.empty())
    return;
  std::ostringstream warning;
  warning << missing.size() << " of the " << expected << " density maps for zeniths " << Index2Theta(low) << " to "
          << Index2Theta(up) << " deg are missing in file " << fDensity->GetName() << " (";
  for (std::size_t k = 0; k < missing.size() && k < 5; ++k)
    warning << (k ? " " : "") << missing[k];
  warning << (missing.size() > 5 ? " ..." : "") << "); showers that need them will fail";
  ORVANE_WARNING(warning);
}

OndrelMuonProfile::~OndrelMuonProfile() = default;

double
OndrelMuonProfile::GetThetaMax()
{
  return fThetaRange[1];
}

double
OndrelMuonProfile::GetThetaMin()
{
  return fThetaRange[0];
}

// The four maps of the current profile stay loaded even with a capacity of 0.
void
OndrelMuonProfile::SetCacheCapacity(const std::size_t bytes)
{
  fCacheCapacity = bytes;
  TrimCache();
}

// Rounds to the nearest multiple of prec. The index functions use it so that a zenith or azimuth a
// rounding error away from a grid line counts as on it, and lower and upper index agree there.
double
OndrelMuonProfile::approx(const double num, const double prec)
{
  return std::floor(num / prec + 0.5) * prec;
}

// Zenith grid lines lie every 2° from 60°. A zenith of 63.5° gives lower index 1 (62°) and upper
// index 2 (64°); 62° gives 1 for both.
unsigned int
OndrelMuonProfile::Theta2IndexLower(const double theta)
{
  return static_cast<unsigned int>(std::floor((approx(theta, 0.001) - kGridThetaMin) / 2));
}

unsigned int
OndrelMuonProfile::Theta2IndexUpper(const double theta)
{
  return static_cast<unsigned int>(std::ceil((approx(theta, 0.001) - kGridThetaMin) / 2));
}

// The azimuth index is the grid azimuth itself in degrees, a multiple of 5, not a running number:
// 86.08 gives 85 below and 90 above.
unsigned int
OndrelMuonProfile::Phi2IndexLower(const double phi)
{
  return 5 * static_cast<unsigned int>(std::floor(approx(phi, 0.001) / 5));
}

unsigned int
OndrelMuonProfile::Phi2IndexUpper(const double phi)
{
  return 5 * static_cast<unsigned int>(std::ceil(approx(phi, 0.001) / 5));
}

double
OndrelMuonProfile::Index2Theta(const unsigned int itheta)
{
  return 2. * itheta + kGridThetaMin;
}

double
OndrelMuonProfile::Index2Phi(const unsigned int iphi)
{
  return 5. * (iphi / 5);
}

// A non-finite azimuth yields NaN. An azimuth of 450 lies above the upper limit of 446.08, so it
// is reduced to 90 first, which then maps to 356.08 and folds to 3.92.
double
OndrelMuonProfile::PhiMap(const double phi)
{
  if (!std::isfinite(phi))
    return std::nan("");
  // Within one turn of the mapping's reach the formula is used as it stands;
  // only azimuths beyond it are first reduced, so that no negative grid
  // position can arise.
  if (phi < kPhiMapLow || phi > kPhiMapHigh) {
    double reduced = std::fmod(phi, 360.);
    if (reduced < 0)
      reduced += 360;
    return FoldAzimuth(reduced);
  }
  return FoldAzimuth(phi);
}

// The number is the grid zenith in thousandths of a degree plus the mapped azimuth in degrees:
// index 1 and azimuth 85 give h62085. Azimuths stay below 2000, so no two maps share a name.
// LoadHistograms builds its ids by the same rule.
std::string
OndrelMuonProfile::HistogramName(const unsigned int itheta, const unsigned int iphi)
{
  return "h" + std::to_string(2000 * itheta + iphi + 60000);
}

// Makes the given shower the current one: zenith clamped into the range, scale factors computed,
// maps loaded. Repeated calls for the same shower, as for its many stations, return at the
// comparison. A NaN zenith passes the clamp unchanged and is caught by the finiteness check,
// before it could reach the unsigned index conversion.
void
OndrelMuonProfile::SetProfile(double theta, const double phi, const double energy)
{
  if (fThetaRange[0] > theta)
    theta = GetThetaMin();
  else if (theta > fThetaRange[1])
    theta = GetThetaMax();

  if (fProfileValid && theta == fTheta && phi == fPhi && energy == fEnergy)
    return;

  if (!std::isfinite(theta) || !std::isfinite(phi)) {
    fProfileValid = false;
    std::ostringstream what;
    what << "no muon density map for a shower of zenith " << theta / utl::degree << " deg and azimuth "
         << phi / utl::degree << " deg: both must be finite";
    throw utl::NoDataForModelException(what.str());
  }

  // Stays false until the maps are loaded. If LoadHistograms throws, a repeated call for the same
  // shower tries again instead of returning early with the maps of another one.
  fProfileValid = false;
  fTheta = theta;
  fPhi = phi;
  fEnergy = energy;
  fBPsi = tls::GetBpsi(theta, phi);
  // With an exponent of 0.9, a shower of ten times the reference energy gets 10^0.9 = 7.94 times
  // fNMuonScale.
  fNMuonScaleEnergy = std::pow(energy / kReferenceEnergy, fExponent) * fNMuonScale;
  LoadHistograms(fTheta, fPhi);
  fProfileValid = true;
}

// Finds the four maps at the corners of the grid cell around the shower, in the order (zenith low,
// azimuth low), (low, up), (up, low), (up, up). NMuon weights them by that order. On a grid line
// the ids repeat and the same map fills two or four places.
void
OndrelMuonProfile::LoadHistograms(const double theta, const double phi)
{
  const double thetaDeg = theta / utl::degree;
  const double phiDeg = phi / utl::degree;
  const unsigned int thetaLow = Theta2IndexLower(thetaDeg);
  const unsigned int thetaUp = Theta2IndexUpper(thetaDeg);
  const double phiMapDeg = PhiMap(phiDeg);
  const unsigned int phiLow = Phi2IndexLower(phiMapDeg);
  const unsigned int phiUp = Phi2IndexUpper(phiMapDeg);

  const unsigned int ids[4] = {2000 * thetaLow + phiLow + 60000, 2000 * thetaLow + phiUp + 60000,
                               2000 * thetaUp + phiLow + 60000, 2000 * thetaUp + phiUp + 60000};
  // Held locally until all four are known to exist, so a missing map leaves the current histogram
  // members as they were.
  HistogramPtr histograms[4];
  for (int k = 0; k < 4; ++k)
    histograms[k] = GetHistogram(ids[k]);

  fIndexThetaLow = thetaLow;
  fIndexThetaUp = thetaUp;
  fIndexPhiLow = phiLow;
  fIndexPhiUp = phiUp;

  if (!histograms[0] || !histograms[1] || !histograms[2] || !histograms[3]) {
    std::ostringstream what;
    what << "the following histograms are missing in file " << fDensity->GetName() << ": ";
    for (int k = 0; k < 4; ++k)
      if (!histograms[k])
        what << 'h' << ids[k] << ' ';
    what << '\n' << "\tTheta: " << thetaDeg << " Phi: " << phiDeg << '\n';
    throw utl::NoDataForModelException(what.str());
  }

  fHistDen1 = histograms[0];
  fHistDen2 = histograms[1];
  fHistDen3 = histograms[2];
  fHistDen4 = histograms[3];
  // Trimming comes after the members are set, because TrimCache spares exactly the maps they hold.
  // Until then the cache may exceed its capacity.
  TrimCache();
}

// Returns the map from the cache, or reads, checks and caches it. A missing key gives nullptr and
// is not cached, so LoadHistograms can name all missing maps at once; an undecodable or non-finite
// map throws before it enters the cache.
OndrelMuonProfile::HistogramPtr
OndrelMuonProfile::GetHistogram(const unsigned int id)
{
  const auto cached = fCache.find(id);
  if (cached != fCache.end()) {
    // splice moves the id to the front, as most recently used, without invalidating the list
    // iterator stored in the entry.
    fUse.splice(fUse.begin(), fUse, cached->second.fUse);
    return cached->second.fHistogram;
  }

  const std::string name = "h" + std::to_string(id);
  const HistogramPtr histogram = tls::FindModelHistogram<rootio::Hist2D, utl::NoDataForModelException>(
      *fDensity, name, "histogram " + name + " in file " + fDensity->GetName() + " cannot be read as a 2-D histogram");
  if (!histogram)
    return nullptr;
  // Every cell may be read (interpolation reaches the overflow bins).
  const std::vector<double>& contents = histogram->GetContents();
  for (std::size_t cell = 0; cell < contents.size(); ++cell)
    if (!std::isfinite(contents[cell])) {
      // Contents are stored row by row with an underflow and an overflow bin on each axis, so cell
      // = ix + nx * iy.
      const int nx = histogram->GetNbinsX() + 2;
      std::ostringstream what;
      what << "histogram " << name << " in file " << fDensity->GetName() << " holds the density " << contents[cell]
           << " in bin (" << cell % nx << ", " << cell / nx << ")";
      throw utl::NoDataForModelException(what.str());
    }

  const std::size_t bytes =
      sizeof(rootio::Hist2D) + sizeof(double) * (histogram->GetContents().size() + histogram->GetSumw2().size());
  // The list element must exist first, since the cache entry stores an iterator to it. fUse,
  // fCache and fCacheBytes must change together here and in TrimCache.
  fUse.push_front(id);
  fCache.emplace(id, CacheEntry{histogram, bytes, fUse.begin()});
  fCacheBytes += bytes;
  return histogram;
}

void
OndrelMuonProfile::TrimCache()
{
  // Least recently used first; the maps of the current profile stay.
  auto use = fUse.end();
  while (fCacheBytes > fCacheCapacity && use != fUse.begin()) {
    --use;
    const auto entry = fCache.find(*use);
    const HistogramPtr& h = entry->second.fHistogram;
    if (h == fHistDen1 || h == fHistDen2 || h == fHistDen3 || h == fHistDen4)
      continue;
    fCacheBytes -= entry->second.fBytes;
    fCache.erase(entry);
    // erase returns the element after the removed one, so the decrement at the loop head moves on
    // to the next more recently used id. If only current maps remain, the loop ends at the front
    // with the cache still above capacity.
    use = fUse.erase(use);
  }
}

// Rotates the station into the frame of the maps, reads the density from the four corner maps,
// interpolates between them in zenith and azimuth, and scales the result to the shower energy and
// the tank's area.
double
OndrelMuonProfile::NMuon(const double xpos, const double ypos, const double theta, const double phi,
                         const double energy)
{
  SetProfile(theta, phi, energy);

  const double rPerp = tls::rPerpendicular(xpos, ypos, fTheta, fPhi);
  // Turns the station's angle so that a station in the direction fBPsi lies on the positive y'
  // axis of the maps.
  const double zeta = tls::PsiPerpendicular(xpos, ypos, fTheta, fPhi) - fBPsi + utl::kPiOver2;
  const double xPrime = rPerp * std::cos(zeta);
  const double yPrime = rPerp * std::sin(zeta);

  double rho1, rho2, rho3, rho4;
  if (std::fabs(xPrime) < kInterpolationEdge && std::fabs(yPrime) < kInterpolationEdge) {
    rho1 = InterpolateHistrogram(*fHistDen1, xPrime, yPrime);
    rho2 = InterpolateHistrogram(*fHistDen2, xPrime, yPrime);
    rho3 = InterpolateHistrogram(*fHistDen3, xPrime, yPrime);
    rho4 = InterpolateHistrogram(*fHistDen4, xPrime, yPrime);
  } else {
    // Where the station's ray from the core leaves the square.
    const double r1 = std::fabs(xPrime) >= kInterpolationEdge ? std::fabs(kInterpolationEdge / std::cos(zeta)) : 1e99;
    const double r2 = std::fabs(yPrime) >= kInterpolationEdge ? std::fabs(kInterpolationEdge / std::sin(zeta)) : 1e99;
    const double rMax = r1 < r2 ? r1 : r2;
    rho1 = Extrapolate(*fHistDen1, rMax, rPerp, zeta);
    rho2 = Extrapolate(*fHistDen2, rMax, rPerp, zeta);
    rho3 = Extrapolate(*fHistDen3, rMax, rPerp, zeta);
    rho4 = Extrapolate(*fHistDen4, rMax, rPerp, zeta);
  }

  const double thetaMap = fTheta / utl::degree;
  const double phiMap = PhiMap(fPhi / utl::degree);
  const double thetaLow = Index2Theta(fIndexThetaLow);
  const double phiLow = Index2Phi(fIndexPhiLow);
  // Weights of the upper grid lines: zenith 63.5° between 62° and 64° gives t = 0.75, and mapped
  // azimuth 86.08 between 85 and 90 gives u = 0.216. When lower and upper index coincide the
  // division is by zero, so the branches below leave that weight out.
  const double t = (thetaMap - thetaLow) / (Index2Theta(fIndexThetaUp) - thetaLow);
  const double u = (phiMap - phiLow) / (Index2Phi(fIndexPhiUp) - phiLow);

  double rho;
  if (fIndexThetaLow == fIndexThetaUp) {
    if (fIndexPhiLow == fIndexPhiUp)
      rho = rho1;
    else
      rho = (1 - u) * rho1 + u * rho2;
  } else if (fIndexPhiLow == fIndexPhiUp)
    rho = (1 - t) * rho1 + t * rho3;
  else
    rho = (1 - t) * (1 - u) * rho1 + (1 - t) * u * rho2 + t * u * rho4 + t * (1 - u) * rho3;

  // The muons travel along the shower axis as given, not as clamped.
  const double thetaMuon = ThetaMuon(xpos, ypos, theta, phi, energy);
  // cos(θ) times the ground area equals the tank area perpendicular to the track, so rho counts as
  // a density per area across the muon direction.
  return rho * fNMuonScaleEnergy * std::cos(thetaMuon) * tls::TankGroundArea(thetaMuon);
}

// All muons are taken as parallel to the shower axis, whatever the station's position.
double
OndrelMuonProfile::ThetaMuon(const double /*xpos*/, const double /*ypos*/, const double theta, const double /*phi*/,
                             const double /*energy*/)
{
  return theta;
}

double
OndrelMuonProfile::EnergyMuon(const double xpos, const double ypos, const double /*theta*/, const double /*phi*/,
                              const double /*energy*/)
{
  double r = tls::rPerpendicular(xpos, ypos, fTheta, fPhi);
  // Beyond 4000 m the energy keeps its value at 4000 m.
  if (r > 4000)
    r = 4000;
  const double th = fTheta / utl::degree;
  // The square as a product: pow(th, 2) is not always th·th in the C library,
  // and compilers fold it into the product only when optimising, so the
  // result would depend on the build type.
  const double th2 = th * th;
  const double th3 = std::pow(th, 3);
  const double a = -19.2124 + 0.875452 * th - 0.0119709 * th2 + 5.7463e-05 * th3;
  const double b = 3.65857 - 0.161666 * th + 0.0019728 * th2 - 8.13659e-06 * th3;
  // At 60° a = 2.631 and b = -0.697, so r = 1000 m gives about 3.5 GeV. At the core log10(0) is
  // minus infinity, which makes e infinite there and the upper limit of 1000 GeV applies.
  double e = std::pow(10., a + b * std::log10(r));  // GeV
  // NaN needs its own test, since it would fail both comparisons and be returned. It becomes 1
  // GeV.
  if (std::isnan(e) || e < 1)
    e = 1;
  else if (e > 1000)
    e = 1000;
  return e * utl::GeV;
}

}  // namespace OndrelMuonProfileNS
