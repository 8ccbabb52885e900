// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>

#include <tls/ShowerPlaneGeometry.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Units.h>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace ParametricMuonProfileNS {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Extents of the tables: k, j, v, m, l, u.
constexpr std::size_t kTableDimensions = 6;
// These positions hold for "matrixExtension", the tensor shape and the index array alike. u varies
// fastest, so the cosine and sine coefficients of one harmonic lie side by side, which
// BuildLocalModel relies on when it reads am[0] and am[1].
constexpr std::size_t kK = 0;
constexpr std::size_t kJ = 1;
constexpr std::size_t kV = 2;
constexpr std::size_t kM = 3;
constexpr std::size_t kL = 4;
constexpr std::size_t kU = 5;

// Scratch for powers and harmonics; the inline capacity covers every table
// of a realistic size, so that a station query allocates nothing.
using Scratch = boost::container::small_vector<double, 32>;

[[noreturn]] void
Reject(const utl::Branch& branch, const std::string& what)
{
  throw utl::InvalidConfigurationException(branch.GetLocation() + ": " + what);
}

std::string
ListText(const std::vector<std::size_t>& values)
{
  std::ostringstream text;
  text << '(';
  for (std::size_t i = 0; i < values.size(); ++i)
    text << (i ? ", " : "") << values[i];
  text << ')';
  return text.str();
}

// Number of (harmonic, cos/sin) pairs that are not structurally zero: the
// sine of harmonic 0 is never stored.
std::size_t
StoredHarmonics(const std::size_t harmonics)
{
  // Without the zero case the unsigned subtraction would wrap to a huge count. Three harmonics
  // give 5: one cosine for harmonic 0, then two pairs.
  return harmonics == 0 ? 0 : 2 * harmonics - 1;
}

// Product of the factors, or false when it does not fit in a size_t.
bool
CheckedProduct(const std::vector<std::size_t>& factors, std::size_t& product)
{
  // Multiplies from left to right and stops at the first overflow, so a zero that comes after an
  // overflowing pair does not rescue the product.
  product = 1;
  for (const std::size_t factor : factors)
    if (__builtin_mul_overflow(product, factor, &product))
      return false;
  return true;
}

}  // namespace

// Each element is checked as soon as it is read, before anything indexes or divides by it, so the
// first bad element in this order is the one reported.
ParametricMuonProfile::ParametricMuonProfile(const utl::Branch topBranch) :
  fTheta(kNaN), fPhi(kNaN), fEnergy(kNaN), fBPsi(kNaN), fNMuonNumber(kNaN)
{
  const utl::Branch thetaRange = topBranch.GetChild("thetaRange");
  thetaRange.GetData(fThetaRange);
  if (fThetaRange.size() < 2)
    Reject(thetaRange, "thetaRange needs 2 values (θmin θmax), found " + std::to_string(fThetaRange.size()));
  if (fThetaRange[0] > fThetaRange[1])
    Reject(thetaRange, "thetaRange has θmin above θmax");

  const utl::Branch radiusMax = topBranch.GetChild("radiusMax");
  double radius = 0;
  radiusMax.GetData(radius);
  // The extrapolation slope divides by 5 % of √R.
  if (!(radius > 0))
    Reject(radiusMax, "radiusMax must be positive, found " + std::to_string(radius));
  // The local expansion runs in s = √r, so the radius is kept as its root and compared directly
  // with s.
  fSqrtRadiusMax = std::sqrt(radius);

  const utl::Branch dModel = topBranch.GetChild("dModel");
  dModel.GetData(fDMaxData);
  if (fDMaxData.empty())
    Reject(dModel, "dModel needs at least one Chebyshev coefficient, found none");

  const utl::Branch nMuModel = topBranch.GetChild("nMuModel");
  nMuModel.GetData(fNMuData);
  if (fNMuData.size() < 3)
    Reject(nMuModel, "nMuModel needs 3 values (N0 N1 N2), found " + std::to_string(fNMuData.size()));

  // The order must match ProfileType: t indexes the bias factors and both table arrays here, and
  // the queries look them up by enumerator.
  const char* const tableNames[kProfileTypes] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
  for (int t = 0; t < kProfileTypes; ++t) {
    const utl::Branch table = topBranch.GetChild(tableNames[t]);
    table.GetChild("biasCorrectionFactor").GetData(fBiasCorrection[t]);
    ReadModelData(table, fModelData[t], fLocalData[t]);
  }
}

void
ParametricMuonProfile::ReadModelData(const utl::Branch& modelBranch, ModelDataType& tensor,
                                     LocalDataType& tensorLocal) const
{
  const std::string table = modelBranch.GetName();

  const utl::Branch extentBranch = modelBranch.GetChild("matrixExtension");
  std::vector<unsigned long> extentRead;
  extentBranch.GetData(extentRead);
  const std::vector<std::size_t> extent(extentRead.begin(), extentRead.end());
  if (extent.size() != kTableDimensions)
    Reject(extentBranch, table + "/matrixExtension needs 6 extents (K J 2 M L 2), found " +
                             std::to_string(extent.size()) + " " + ListText(extent));
  if (extent[kV] != 2 || extent[kU] != 2)
    Reject(extentBranch,
           table + "/matrixExtension " + ListText(extent) + ": the third and sixth extents (cos and sin) must be 2");

  // elements counts every cell of the full table, needed only the cells read from the
  // configuration. Extents (2, 3, 2, 2, 2, 2) give 96 cells, but 2·5·2·3 = 60 stored values.
  std::size_t elements = 0;
  std::size_t needed = 0;
  if (!CheckedProduct(extent, elements) ||
      !CheckedProduct({extent[kK], StoredHarmonics(extent[kJ]), extent[kM], StoredHarmonics(extent[kL])}, needed))
    Reject(extentBranch, table + "/matrixExtension " + ListText(extent) + " describes a table too large to hold");

  // The data are checked before the tables are sized, so that absurd extents
  // fail here rather than in the allocation.
  const utl::Branch dataBranch = modelBranch.GetChild("data");
  ArrayType data;
  dataBranch.GetData(data);
  if (data.size() < needed)
    Reject(dataBranch, table + "/data holds " + std::to_string(data.size()) + " values, the extents " +
                           ListText(extent) + " need " + std::to_string(needed));

  // The local table keeps the k, j, v extents of the full one, so BuildLocalModel can fill it cell
  // by cell without resizing.
  tensor.resize(boost::extents[extent[kK]][extent[kJ]][extent[kV]][extent[kM]][extent[kL]][extent[kU]]);
  tensorLocal.resize(boost::extents[extent[kK]][extent[kJ]][extent[kV]]);

  const IndexProcessor<kTableDimensions> ip(extent);
  // boost::multi_array stores row-major by default, so linear position i in this buffer is the
  // element whose indices Delinearize returns.
  double* const element = tensor.data();
  std::size_t ii = 0;
  std::size_t index[kTableDimensions];
  for (std::size_t i = 0; i < elements; ++i) {
    element[i] = 0;
    ip.Delinearize(i, index);
    // Cells for the sine of harmonic 0 stay 0 and consume no input. ii moves only on stored cells,
    // so it ends exactly at needed and the size check above covers every read; surplus values are
    // ignored.
    const bool structuralZero = (index[kJ] == 0 && index[kV] == 1) || (index[kL] == 0 && index[kU] == 1);
    if (!structuralZero)
      element[i] = data[ii++];
  }
}

double
ParametricMuonProfile::NMuon(const double xpos, const double ypos, const double theta, const double phi,
                             const double energy)
{
  return EvaluateProfile(eNMuTank, xpos, ypos, theta, phi, energy);
}

// EvaluateProfile takes the arc cosine itself, so this returns an angle although the table
// describes a cosine.
double
ParametricMuonProfile::ThetaMuon(const double xpos, const double ypos, const double theta, const double phi,
                                 const double energy)
{
  return EvaluateProfile(eCosTheta, xpos, ypos, theta, phi, energy);
}

double
ParametricMuonProfile::EnergyMuon(const double xpos, const double ypos, const double theta, const double phi,
                                  const double energy)
{
  return EvaluateProfile(eLogEnergy, xpos, ypos, theta, phi, energy);
}

double
ParametricMuonProfile::GetThetaMax()
{
  return fThetaRange[1];
}

double
ParametricMuonProfile::GetThetaMin()
{
  return fThetaRange[0];
}

// Makes the cached state match the shower. The zenith is clamped before the comparison, so two
// zeniths above θmax with equal azimuth and energy share one set of tables.
void
ParametricMuonProfile::CachedSetProfile(double theta, const double phi, const double energy)
{
  if (GetThetaMin() > theta)
    theta = GetThetaMin();
  else if (theta > GetThetaMax())
    theta = GetThetaMax();

  // Exact equality: any change of the shower, however small, rebuilds.
  if (theta == fTheta && phi == fPhi && energy == fEnergy)
    return;

  // The key must be stored before BuildLocalModel runs, because that reads fTheta and fPhi rather
  // than taking arguments.
  fEnergy = energy;
  fTheta = theta;
  fPhi = phi;
  fBPsi = tls::GetBpsi(theta, phi);
  fNMuonNumber = TotalMuonNumber(theta, energy);
  BuildLocalModel();
}

double
ParametricMuonProfile::D(const double theta) const
{
  // Chebyshev series with the first coefficient counted half, summed by
  // Clenshaw's recurrence; the zenith range [0, π/2] maps onto [−1, 1].
  const double z = 2 * theta / utl::kPiOver2 - 1;
  // The constructor guarantees n ≥ 1, so n − 1 below cannot wrap. With a single coefficient the
  // loop is skipped and D is c0/2 everywhere; with coefficients 2 and 1, D rises from 0 at the
  // zenith to 2 at the horizon.
  const std::size_t n = fDMaxData.size();
  double d = 0;
  double dd = 0;
  for (std::size_t i = n - 1; i >= 1; --i) {
    const double next = 2 * z * d - dd + fDMaxData[i];
    dd = d;
    d = next;
  }
  return z * d - dd + 0.5 * fDMaxData[0];
}

double
ParametricMuonProfile::TotalMuonNumber(const double theta, const double energy) const
{
  // This is 10^N0 · (E/1e18 eV)^N1 · D(θ)^N2 computed in logarithms, so D(θ) has to be positive.
  // At 1e19 eV the energy factor is 10^N1.
  return std::pow(10, fNMuData[0] + fNMuData[1] * std::log10(energy / 1e18) + fNMuData[2] * std::log10(D(theta)));
}

void
ParametricMuonProfile::BuildLocalModel()
{
  const double dmax = D(utl::kPiOver2);
  const double dmin = D(0);
  // Linear in D rather than in θ: zenith 0 maps to −1 and π/2 to +1. Only the muon number table
  // uses this variable.
  const double zA = 2 * (D(fTheta) - dmin) / (dmax - dmin) - 1;
  // 60° maps to −1 and 88° to +1.
  const double zB = 2 * (fTheta / utl::degree - 60) / 28 - 1;

  // All three tables are rebuilt together, since the cached shower is shared by the three
  // quantities; asking for number, zenith and energy of one shower therefore builds once.
  for (int t = 0; t < kProfileTypes; ++t) {
    const double z = t == eNMuTank ? zA : zB;
    const ModelDataType& table = fModelData[t];
    const std::size_t nK = table.shape()[kK];
    const std::size_t nJ = table.shape()[kJ];
    const std::size_t nM = table.shape()[kM];
    const std::size_t nL = table.shape()[kL];

    // std::pow(0, 0) is 1, so the constant term survives when z is 0, as it is for zB at 74°.
    Scratch zPower(nM);
    for (std::size_t m = 0; m < nM; ++m)
      zPower[m] = std::pow(z, static_cast<double>(m));
    // Cosines sit at even and sines at odd positions, the same layout as u in the table.
    Scratch harmonic(2 * nL);
    for (std::size_t l = 0; l < nL; ++l) {
      harmonic[2 * l] = std::cos(l * fPhi);
      harmonic[2 * l + 1] = std::sin(l * fPhi);
    }

    // The tables are walked in storage order, (m, l, u) innermost, which is
    // also the order of summation.
    const std::size_t block = nM * nL * 2;
    const double* a = table.data();
    double* b = fLocalData[t].data();
    for (std::size_t k = 0; k < nK; ++k)
      for (std::size_t j = 0; j < nJ; ++j)
        for (std::size_t v = 0; v < 2; ++v, a += block, ++b) {
          double sum = 0;
          // The sine cell of j = 0 is skipped but still written as 0, and the loop header advances
          // a past its block, so both pointers stay in step.
          if (!(j == 0 && v == 1)) {
            const double* am = a;
            for (std::size_t m = 0; m < nM; ++m)
              for (std::size_t l = 0; l < nL; ++l, am += 2) {
                sum += am[0] * zPower[m] * harmonic[2 * l];
                if (l != 0)
                  sum += am[1] * zPower[m] * harmonic[2 * l + 1];
              }
          }
          *b = sum;
        }
  }
}

// Sums s^k · (b[k][j][0] cos jζ + b[k][j][1] sin jζ) over k and j. The tables must already belong
// to the current shower, which EvaluateProfile ensures by calling CachedSetProfile first.
double
ParametricMuonProfile::EvaluateLocalProfile(const ProfileType type, const double sqr, const double zeta) const
{
  const LocalDataType& local = fLocalData[type];
  const std::size_t nK = local.shape()[0];
  const std::size_t nJ = local.shape()[1];

  Scratch sPower(nK);
  for (std::size_t k = 0; k < nK; ++k)
    sPower[k] = std::pow(sqr, static_cast<double>(k));
  Scratch harmonic(2 * nJ);
  for (std::size_t j = 0; j < nJ; ++j) {
    harmonic[2 * j] = std::cos(j * zeta);
    harmonic[2 * j + 1] = std::sin(j * zeta);
  }

  double result = 0;
  // Stepping by 2 per (k, j) relies on the third extent being 2, which ReadModelData enforces.
  const double* b = local.data();
  for (std::size_t k = 0; k < nK; ++k)
    for (std::size_t j = 0; j < nJ; ++j, b += 2) {
      result += b[0] * sPower[k] * harmonic[2 * j];
      if (j != 0)
        result += b[1] * sPower[k] * harmonic[2 * j + 1];
    }
  return result;
}

double
ParametricMuonProfile::EvaluateProfile(const ProfileType type, const double x, const double y, const double theta,
                                       const double phi, const double energy)
{
  CachedSetProfile(theta, phi, energy);

  // The station is projected with the zenith as given; only the shower's
  // tables and field direction use the clamped one.
  const double s = std::sqrt(tls::rPerpendicular(x, y, theta, phi));
  // A station along the projected field gets ζ = π/2. The angle is not folded into one turn,
  // because it enters only through sines and cosines of its integer multiples.
  const double zeta = tls::PsiPerpendicular(x, y, theta, phi) - fBPsi + utl::kPiOver2;
  const double sMax = fSqrtRadiusMax;

  switch (type) {
    case eNMuTank: {
      if (s <= sMax)
        return fNMuonNumber * fBiasCorrection[eNMuTank] * std::pow(10, EvaluateLocalProfile(type, s, zeta));
      // With R = 10000 m, sMax is 100 and the second point is at s = 95. If P is −3 and −2.9
      // there, the slope is −0.02, and a station at 14400 m (s = 120) gets the exponent −3.4.
      const double pMax = EvaluateLocalProfile(type, sMax, zeta);
      const double slope = (pMax - EvaluateLocalProfile(type, 0.95 * sMax, zeta)) / (0.05 * sMax);
      return fNMuonNumber * fBiasCorrection[eNMuTank] * std::pow(10, pMax + (s - sMax) * slope);
    }
    case eCosTheta: {
      // The expansion is not bounded by itself, and std::acos gives NaN above 1. A value of 1.02
      // is therefore cut to 1 and yields an angle of 0.
      double q = fBiasCorrection[eCosTheta] * EvaluateLocalProfile(type, std::min(s, sMax), zeta);
      if (q < 0)
        q = 0;
      else if (q > 1)
        q = 1;
      return std::acos(q);
    }
    case eLogEnergy:
      return std::pow(10, EvaluateLocalProfile(type, std::min(s, sMax), zeta)) * fBiasCorrection[eLogEnergy] * 1e9;
  }
  // Reached only for a value that is no enumerator, as each case returns.
  return 0;
}

}  // namespace ParametricMuonProfileNS
