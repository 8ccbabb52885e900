// Cost of the parametric muon profile for tables of a realistic size
// (K = 8, J = 3, M = 6, L = 3): building the local model for a new shower,
// and one station query on a cached shower. Each is run next to the plain
// algorithm, term by term with its own power and harmonic and indexed
// through the multi_array, and the final lines print how many times faster
// the library is.

#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>
#include <common/SameMuonNumbers.h>

#include <benchmark/benchmark.h>
#include <boost/multi_array.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double kPiOver2 = 1.5707963267948966;
// PlainProfile sizes its arrays from these constants and does not read matrixExtension, so the
// generated data must have exactly this shape.
constexpr std::size_t kK = 8, kJ = 3, kM = 6, kL = 3;

std::string
RealisticConfig()
{
  // The fixed seed gives the same coefficients on each run, so timings from different runs stay
  // comparable.
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> coefficient(-0.05, 0.05);
  // The sine of harmonic 0 is zero and is not stored, so J harmonics take 2J - 1 slots and L
  // harmonics 2L - 1. That makes 8 * 5 * 6 * 5 = 1200 numbers per table.
  const std::size_t stored = kK * (2 * kJ - 1) * kM * (2 * kL - 1);
  std::ostringstream xml;
  xml.precision(17);
  xml << "<ParametricMuonProfile><thetaRange unit=\"deg\">60 88</thetaRange><radiusMax>4000</radiusMax>"
         "<dModel>40 15 3 0.5 -0.2</dModel><nMuModel>7 0.93 -0.5</nMuModel>";
  const double constant[3] = {-4, 0.3, 1.6};
  const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
  for (int t = 0; t < 3; ++t) {
    // constant[t] is entry 0, the term with no power and no harmonic, and the loop adds the other
    // 1199. Integer division by the 150 entries per power turns the index into k: i = 449 gives k
    // = 2 and a factor of 0.05^2.
    xml << '<' << names[t] << "><biasCorrectionFactor>1</biasCorrectionFactor><matrixExtension>" << kK << ' ' << kJ
        << " 2 " << kM << ' ' << kL << " 2</matrixExtension><data>" << constant[t];
    // Higher powers of s get smaller coefficients, as s reaches 63.
    for (std::size_t i = 1; i < stored; ++i)
      xml << ' ' << coefficient(random) * std::pow(0.05, i / ((2 * kJ - 1) * kM * (2 * kL - 1)));
    xml << "</data></" << names[t] << '>';
  }
  xml << "</ParametricMuonProfile>";
  return xml.str();
}

// The algorithm as written: every term with its own power and harmonic.
class PlainProfile {
 public:
  explicit PlainProfile(const utl::Branch& top)
  {
    top.GetChild("thetaRange").GetData(fThetaRange);
    double radius = 0;
    top.GetChild("radiusMax").GetData(radius);
    fSqrtRadiusMax = std::sqrt(radius);
    top.GetChild("dModel").GetData(fD);
    top.GetChild("nMuModel").GetData(fN);
    const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
    for (int t = 0; t < 3; ++t) {
      const utl::Branch table = top.GetChild(names[t]);
      table.GetChild("biasCorrectionFactor").GetData(fBias[t]);
      std::vector<double> data;
      table.GetChild("data").GetData(data);
      fA[t].resize(boost::extents[kK][kJ][2][kM][kL][2]);
      fB[t].resize(boost::extents[kK][kJ][2]);
      // The loop nesting is the order of the data, with u running fastest. ii advances only for
      // stored entries, while the absent sine terms get 0, so 1200 numbers fill 1728 slots.
      std::size_t ii = 0;
      for (std::size_t k = 0; k < kK; ++k)
        for (std::size_t j = 0; j < kJ; ++j)
          for (std::size_t v = 0; v < 2; ++v)
            for (std::size_t m = 0; m < kM; ++m)
              for (std::size_t l = 0; l < kL; ++l)
                for (std::size_t u = 0; u < 2; ++u)
                  fA[t][k][j][v][m][l][u] = (j == 0 && v == 1) || (l == 0 && u == 1) ? 0 : data[ii++];
    }
  }

  // Muon number at one station. The local tables are kept for the last shower only, so calls
  // should be grouped by shower: any change of clamped zenith, azimuth or energy causes a rebuild.
  double NMuon(const double x, const double y, const double theta, const double phi, const double energy)
  {
    double clamped = theta;
    if (fThetaRange[0] > clamped)
      clamped = fThetaRange[0];
    else if (clamped > fThetaRange[1])
      clamped = fThetaRange[1];
    // The members start as NaN, which equals nothing, so the first call builds. Writing the test
    // as a negated equality is what makes NaN count as a miss.
    if (!(clamped == fTheta && phi == fPhi && energy == fEnergy))
      Build(clamped, phi, energy);
    // The geometry uses the zenith as given, and only the tables see the clamped one. s is the
    // square root of the distance, hence the comparison with the root of radiusMax.
    const double s = std::sqrt(tls::rPerpendicular(x, y, theta, phi));
    const double zeta = tls::PsiPerpendicular(x, y, theta, phi) - fBPsi + kPiOver2;
    const double sMax = fSqrtRadiusMax;
    if (s <= sMax)
      return fTotal * fBias[0] * std::pow(10, P(s, zeta));
    // Beyond radiusMax the exponent continues as a straight line in s, joining P at sMax without a
    // step. The slope comes from the last 5 % of the range: for radiusMax 4000, between s = 60.08
    // and s = 63.25.
    const double pMax = P(sMax, zeta);
    const double slope = (pMax - P(0.95 * sMax, zeta)) / (0.05 * sMax);
    return fTotal * fBias[0] * std::pow(10, pMax + (s - sMax) * slope);
  }

 private:
  // Sums a Chebyshev series by Clenshaw's recurrence, from the highest coefficient down, with the
  // zeroth one halved. Zenith 0 to 90 degrees maps to z = -1 to 1. With the dModel above, D(0) =
  // 20 - 15 + 3 - 0.5 - 0.2 = 7.3 and D(kPiOver2) = 38.3. fD must not be empty, or size() - 1
  // wraps around.
  double D(const double theta) const
  {
    const double z = 2 * theta / kPiOver2 - 1;
    double d = 0, dd = 0;
    for (std::size_t i = fD.size() - 1; i >= 1; --i) {
      const double next = 2 * z * d - dd + fD[i];
      dd = d;
      d = next;
    }
    return z * d - dd + 0.5 * fD[0];
  }

  // Sums out m and l for one shower, which leaves coefficients in k, j and v alone for P. The
  // cache key is stored here too, so theta must be the clamped value that NMuon compares.
  void Build(const double theta, const double phi, const double energy)
  {
    fTheta = theta;
    fPhi = phi;
    fEnergy = energy;
    fBPsi = tls::GetBpsi(theta, phi);
    // A power law in energy and D, so both must be positive. At 1e19 the energy term adds 0.93 to
    // the exponent, at 1e18 nothing.
    fTotal = std::pow(10, fN[0] + fN[1] * std::log10(energy / 1e18) + fN[2] * std::log10(D(theta)));
    const double dmin = D(0), dmax = D(kPiOver2);
    // Maps D(theta) from its end values onto -1 to 1, as the expansion variable of table 0; the
    // other two tables use the zenith itself.
    const double zA = 2 * (D(theta) - dmin) / (dmax - dmin) - 1;
    // 60 and 28 restate the thetaRange of RealisticConfig (60 to 88 degrees) and must change with
    // it. A zenith of 72 degrees gives 2 * 12 / 28 - 1 = -0.143.
    const double zB = 2 * (theta / utl::degree - 60) / 28 - 1;
    for (int t = 0; t < 3; ++t) {
      const double z = t == 0 ? zA : zB;
      for (std::size_t k = 0; k < kK; ++k)
        for (std::size_t j = 0; j < kJ; ++j)
          for (std::size_t v = 0; v < 2; ++v) {
            double b = 0;
            if (!(j == 0 && v == 1))
              for (std::size_t m = 0; m < kM; ++m)
                for (std::size_t l = 0; l < kL; ++l)
                  for (std::size_t u = 0; u < 2; ++u)
                    if (!(l == 0 && u == 1))
                      b += fA[t][k][j][v][m][l][u] * std::pow(z, m) * (u == 0 ? std::cos(l * phi) : std::sin(l * phi));
            fB[t][k][j][v] = b;
          }
    }
  }

  // The exponent of ten in NMuon: a polynomial in s whose coefficients are Fourier series in zeta,
  // taken from table 0.
  double P(const double s, const double zeta) const
  {
    double result = 0;
    for (std::size_t k = 0; k < kK; ++k)
      for (std::size_t j = 0; j < kJ; ++j)
        for (std::size_t v = 0; v < 2; ++v)
          if (!(j == 0 && v == 1))
            result += fB[0][k][j][v] * std::pow(s, k) * (v == 0 ? std::cos(j * zeta) : std::sin(j * zeta));
    return result;
  }

  std::vector<double> fThetaRange, fD, fN;
  double fSqrtRadiusMax = 0;
  double fBias[3] = {0, 0, 0};
  boost::multi_array<double, 6> fA[3];
  boost::multi_array<double, 3> fB[3];
  double fTheta = NAN, fPhi = NAN, fEnergy = NAN, fBPsi = NAN, fTotal = NAN;
};

const utl::Branch&
Config()
{
  // Parsed once, on first use, so both implementations read the same tables and no benchmark loop
  // includes the parsing.
  static const utl::Branch top = utl::Reader::FromString(RealisticConfig()).GetTopBranch();
  return top;
}

// A new shower on every call: the energy alternates, which rebuilds the
// local tables (the cost is the build plus one station).
template <class Profile>
void
NewShower(benchmark::State& state)
{
  Profile profile(Config());
  double energy = 1e19;
  for (auto _ : state) {
    // Two energies are enough to defeat a cache of one shower. The first iteration already
    // switches, to 2e19.
    energy = energy == 1e19 ? 2e19 : 1e19;
    benchmark::DoNotOptimize(profile.NMuon(700, -400, 72 * utl::degree, 0.8, energy));
  }
}

// Stations of one shower, the tables built once.
template <class Profile>
void
CachedStation(benchmark::State& state)
{
  Profile profile(Config());
  const double angle = 2.399963229728653;  // golden angle: stations spread over the plane
  std::size_t i = 0;
  for (auto _ : state) {
    // Radii run from 100 to 3763, below radiusMax. The angle uses i itself, so a radius that comes
    // round again meets a new direction.
    const double r = 100 + 37.0 * (i % 100);
    const double x = r * std::cos(angle * i), y = r * std::sin(angle * i);
    benchmark::DoNotOptimize(profile.NMuon(x, y, 72 * utl::degree, 0.8, 1e19));
    ++i;
  }
}

using Library = ParametricMuonProfileNS::ParametricMuonProfile;

// The names are keys: main passes the same strings to Compare, so both places must change
// together.
BENCHMARK_TEMPLATE(NewShower, Library)->Name("NewShower/library");
BENCHMARK_TEMPLATE(NewShower, PlainProfile)->Name("NewShower/plain");
BENCHMARK_TEMPLATE(CachedStation, Library)->Name("CachedStation/library");
BENCHMARK_TEMPLATE(CachedStation, PlainProfile)->Name("CachedStation/plain");

// The two implementations must agree, or the comparison means nothing.
bool
SameResults()
{
  Library library(Config());
  PlainProfile plain(Config());
  return bench::SameMuonNumbers(library, plain, 0.17);
}

}  // namespace

int
main(int argc, char** argv)
{
  // The check runs before any timing, and a disagreement ends the program with status 1.
  if (!SameResults())
    return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.Compare({{"NewShower", "NewShower/library", "NewShower/plain"},
                    {"CachedStation", "CachedStation/library", "CachedStation/plain"}},
                   [](const std::string& name, const auto& library, const auto& plain) {
                     // The ratio is plain over library, so a value above 1 means that the library
                     // is faster.
                     std::printf("%-14s library %.3g ns, plain %.3g ns: library is %.1f times faster\n", name.c_str(),
                                 library.GetAdjustedRealTime(), plain.GetAdjustedRealTime(),
                                 plain.GetAdjustedRealTime() / library.GetAdjustedRealTime());
                   });
  benchmark::Shutdown();
  return 0;
}
