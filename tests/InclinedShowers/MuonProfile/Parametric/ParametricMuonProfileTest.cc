// SPDX-License-Identifier: BSD-3-Clause
// The parametric muon profile: how its tables are read, its auxiliary
// functions, its per-shower cache, and its results against an independent
// evaluation (fixtures/reference_values.py, a direct transcription of the
// formulas in Python).

#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace ParametricMuonProfileNS {

// Reaches the model's tables and cache, which have no public accessors.
class ParametricMuonProfileTestAccess {
 public:
  using Model = ParametricMuonProfile;
  static const Model::ModelDataType& ModelData(const Model& model, const int type) { return model.fModelData[type]; }
  // Not const, unlike the other table accessor: the cache tests alter a local table in place to
  // see whether the next query reuses it.
  static Model::LocalDataType& LocalData(Model& model, const int type) { return model.fLocalData[type]; }
  static double D(const Model& model, const double theta) { return model.D(theta); }
  static double TotalMuonNumber(const Model& model, const double theta, const double energy)
  {
    return model.TotalMuonNumber(theta, energy);
  }
  static double CachedTheta(const Model& model) { return model.fTheta; }
  static double CachedBPsi(const Model& model) { return model.fBPsi; }
  static double CachedMuonNumber(const Model& model) { return model.fNMuonNumber; }
  // The type is an int so that a test can pass a value outside the enumeration.
  static double EvaluateProfile(Model& model, const int type, const double x, const double y, const double theta,
                                const double phi, const double energy)
  {
    return model.EvaluateProfile(static_cast<Model::ProfileType>(type), x, y, theta, phi, energy);
  }
};

}  // namespace ParametricMuonProfileNS

namespace {

using ParametricMuonProfileNS::ParametricMuonProfile;
using Access = ParametricMuonProfileNS::ParametricMuonProfileTestAccess;
using utl::degree;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The default extents K = 1, J = 1, M = 1, L = 1 need exactly one value. In general a table needs
// K·(2J − 1)·M·(2L − 1) values, because the sine of harmonic 0 is zero in either azimuth and is
// not listed.
struct TableText {
  std::string fBias = "1";
  std::string fExtent = "1 1 2 1 1 2";
  std::string fData = "0";
};

// A configuration with single-coefficient tables unless a test says
// otherwise; `fOmit` drops the child of that name.
struct ConfigText {
  // The members are text rather than numbers so that tests can write malformed values, wrong
  // counts and empty elements.
  std::string fThetaRange = "60 88";
  std::string fRadiusMax = "2500";
  std::string fDModel = "40 15 3";
  std::string fNMuModel = "7 0.93 -0.5";
  TableText fTable[3];
  std::string fOmit;

  std::string Xml() const
  {
    // An empty fOmit matches no element, so everything is written by default. The name is compared
    // at both levels: a name such as "data" would vanish from all three tables.
    const auto child = [this](const std::string& name, const std::string& attributes, const std::string& text) {
      return name == fOmit ? std::string() : "<" + name + attributes + ">" + text + "</" + name + ">\n";
    };
    std::string xml = "<ParametricMuonProfile>\n" + child("thetaRange", " unit=\"deg\"", fThetaRange) +
                      child("radiusMax", " unit=\"m\"", fRadiusMax) + child("dModel", "", fDModel) +
                      child("nMuModel", "", fNMuModel);
    // The order must follow the model's profile types, since tests use the same index for fTable,
    // ModelData and LocalData.
    const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
    for (int t = 0; t < 3; ++t)
      xml += child(names[t], "",
                   child("biasCorrectionFactor", "", fTable[t].fBias) +
                       child("matrixExtension", "", fTable[t].fExtent) + child("data", "", fTable[t].fData));
    return xml + "</ParametricMuonProfile>\n";
  }

  // The reader is a temporary that ends with this expression; errors from such a configuration
  // name "<string>" as their source.
  ParametricMuonProfile Build() const { return ParametricMuonProfile(utl::Reader::FromString(Xml()).GetTopBranch()); }
};

ParametricMuonProfile
FromFile(const std::string& path)
{
  return ParametricMuonProfile(utl::Reader(path).GetTopBranch());
}

// The macro has to expand to a string literal, because it is joined to the path by literal
// concatenation. The fixtures are thus found from any working directory.
const std::string kFixtures = ORVANE_SOURCE_DIR "/tests/InclinedShowers/MuonProfile/Parametric/fixtures/";

// ---- reading the tables ------------------------------------------------

TEST(ParametricMuonProfileTables, DataFillTheNonStructuralPositionsInRowMajorOrder)
{
  ConfigText config;
  // K = 1, J = 2, M = 1, L = 1 need 1·3·1·1 = 3 values.
  config.fTable[0] = {"1", "1 2 2 1 1 2", "1.5 -2.25 3.125"};
  const ParametricMuonProfile model = config.Build();
  const auto& a = Access::ModelData(model, ParametricMuonProfile::eNMuTank);
  ASSERT_EQ(a.num_elements(), 8u);
  // One step in j is 4 positions, and cosine to sine of j is 2. Position 2 is the sine of j = 0
  // and the odd positions are sines of l = 0; these stay zero and take no value from the data. The
  // three values are therefore the j = 0 cosine, the j = 1 cosine and the j = 1 sine.
  const double expected[8] = {1.5, 0, 0, 0, -2.25, 0, 3.125, 0};  // linear positions 0, 4 and 6
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(a.data()[i], expected[i]) << i;
  EXPECT_EQ(a[0][0][0][0][0][0], 1.5);
  EXPECT_EQ(a[0][1][0][0][0][0], -2.25);
  EXPECT_EQ(a[0][1][1][0][0][0], 3.125);
}

TEST(ParametricMuonProfileTables, WithoutHarmonicsEveryValueIsACosineCosineTerm)
{
  ConfigText config;
  // J = L = 1 leaves 2·1·3·1 = 6 values for 24 elements.
  config.fTable[1] = {"1", "2 1 2 3 1 2", "1 2 3 4 5 6"};
  const ParametricMuonProfile model = config.Build();
  const auto& a = Access::ModelData(model, ParametricMuonProfile::eCosTheta);
  ASSERT_EQ(a.num_elements(), 24u);
  double sum = 0;
  for (std::size_t i = 0; i < a.num_elements(); ++i)
    sum += a.data()[i];
  // Together with the six elements matched below, a sum of 1 + … + 6 = 21 shows that the other 18
  // add up to zero, so no value was stored a second time.
  EXPECT_EQ(sum, 21);
  for (int k = 0; k < 2; ++k)
    for (int m = 0; m < 3; ++m)
      EXPECT_EQ(a[k][0][0][m][0][0], 1 + 3 * k + m) << k << " " << m;
}

TEST(ParametricMuonProfileTables, ValuesBeyondTheNeededCountAreIgnored)
{
  ConfigText exact;
  std::string data;
  // K = 2, J = 3, M = 2, L = 3 need 2·5·2·5 = 100 values. The trailing space keeps the last one
  // apart from the text appended to the longer copy.
  for (int i = 0; i < 100; ++i)
    data += std::to_string(0.01 * i - 0.3) + " ";
  exact.fTable[2] = {"1", "2 3 2 2 3 2", data};
  ConfigText longer = exact;
  longer.fTable[2].fData += "17 -4 99";
  const ParametricMuonProfile a = exact.Build();
  const ParametricMuonProfile b = longer.Build();
  EXPECT_TRUE(Access::ModelData(a, 2) == Access::ModelData(b, 2));
  // The last value read, number 99, belongs at the highest index of every dimension, which is the
  // sine-sine term of the highest harmonics.
  EXPECT_EQ(Access::ModelData(a, 2)[1][2][1][1][2][1], 0.01 * 99 - 0.3);
}

TEST(ParametricMuonProfileTables, LocalTablesTakeTheFirstThreeExtents)
{
  ConfigText config;
  config.fTable[0] = {"1", "3 2 2 1 1 2", "1 2 3 4 5 6 7 8 9"};
  ParametricMuonProfile model = config.Build();
  // The last three dimensions are summed away for a given shower. What remains is one coefficient
  // per power k, station harmonic j, and cosine or sine.
  const auto& b = Access::LocalData(model, 0);
  EXPECT_EQ(b.shape()[0], 3u);
  EXPECT_EQ(b.shape()[1], 2u);
  EXPECT_EQ(b.shape()[2], 2u);
}

TEST(ParametricMuonProfileTables, ZeroExtentsGiveAnEmptyExpansion)
{
  ConfigText config;
  // K = 0 makes the needed count 0, so empty data are accepted although the other extents are not
  // zero.
  config.fTable[0] = {"1", "0 3 2 2 1 2", ""};
  // With N1 = N2 = 0 the total is 10^2 whatever the energy and zenith, so the result shows the
  // empty sum alone.
  config.fNMuModel = "2 0 0";
  ParametricMuonProfile model = config.Build();
  EXPECT_EQ(model.NMuon(100, 200, 70 * degree, 0, 1e19), 100);  // 10^2 · 10^0
}

// fChange turns the valid default configuration into a faulty one, and fMessage is a part of the
// expected message. Lambdas without captures convert to the plain function pointer.
struct RejectCase {
  const char* fName;
  void (*fChange)(ConfigText&);
  const char* fMessage;
};

// GoogleTest prints parameters through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream&
operator<<(std::ostream& os, const RejectCase& c)
{
  return os << c.fName;
}

class ParametricMuonProfileRejects : public testing::TestWithParam<RejectCase> {};

TEST_P(ParametricMuonProfileRejects, NamesTheElementAndTheFault)
{
  ConfigText config;
  GetParam().fChange(config);
  try {
    config.Build();
    // Reached when the faulty configuration was built without an exception. An exception of
    // another type passes the handler below and also fails the test.
    ADD_FAILURE() << "accepted";
  } catch (const utl::InvalidConfigurationException& error) {
    EXPECT_THAT(error.GetMessage(), testing::HasSubstr(GetParam().fMessage));
  }
}

// The cases run from malformed extents through missing data to faulty scalars and absent elements.
// The huge table needs 100000·199·100000·199 = 396010000000000 values and is refused for having
// one. The overflowing one has 2^98 elements; it also has one value, yet the message is about the
// extents, so the size is checked before the data are counted. The names returned at the end
// become parts of the test names and must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Configurations, ParametricMuonProfileRejects,
    testing::Values(
        RejectCase{"FiveExtents", [](ConfigText& c) { c.fTable[0].fExtent = "1 1 2 1 1"; },
                   "/ParametricMuonProfile/nMuTankModel/matrixExtension: nMuTankModel/matrixExtension needs 6 "
                   "extents (K J 2 M L 2), found 5 (1, 1, 2, 1, 1)"},
        RejectCase{"SevenExtents", [](ConfigText& c) { c.fTable[1].fExtent = "1 1 2 1 1 2 1"; },
                   "cosThetaModel/matrixExtension needs 6 extents (K J 2 M L 2), found 7"},
        RejectCase{"NoExtents", [](ConfigText& c) { c.fTable[2].fExtent = ""; },
                   "logEnergyModel/matrixExtension needs 6 extents (K J 2 M L 2), found 0 ()"},
        RejectCase{"ThirdExtentNotTwo", [](ConfigText& c) { c.fTable[1].fExtent = "1 1 3 1 1 2"; },
                   "cosThetaModel/matrixExtension (1, 1, 3, 1, 1, 2): the third and sixth extents (cos and sin) "
                   "must be 2"},
        RejectCase{"SixthExtentNotTwo", [](ConfigText& c) { c.fTable[2].fExtent = "1 1 2 1 1 1"; },
                   "logEnergyModel/matrixExtension (1, 1, 2, 1, 1, 1): the third and sixth"},
        RejectCase{"TooFewData",
                   [](ConfigText& c) {
                     // These extents need 2·(2·2 − 1)·1·(2·1 − 1) = 6 values, and the data below
                     // are one short.
                     c.fTable[2].fExtent = "2 2 2 1 1 2";
                     c.fTable[2].fData = "1 2 3 4 5";
                   },
                   "/ParametricMuonProfile/logEnergyModel/data: logEnergyModel/data holds 5 values, the extents "
                   "(2, 2, 2, 1, 1, 2) need 6"},
        RejectCase{"NoData", [](ConfigText& c) { c.fTable[0].fData = ""; },
                   "nMuTankModel/data holds 0 values, the extents (1, 1, 2, 1, 1, 2) need 1"},
        // Far more than memory holds: rejected for the missing data, never allocated.
        RejectCase{"HugeExtentsWithFewData", [](ConfigText& c) { c.fTable[0].fExtent = "100000 100 2 100000 100 2"; },
                   "nMuTankModel/data holds 1 values, the extents (100000, 100, 2, 100000, 100, 2) need "
                   "396010000000000"},
        RejectCase{"ElementCountOverflows",
                   [](ConfigText& c) { c.fTable[1].fExtent = "4294967296 4294967296 2 4294967296 1 2"; },
                   "cosThetaModel/matrixExtension (4294967296, 4294967296, 2, 4294967296, 1, 2) describes a table "
                   "too large to hold"},
        RejectCase{"NegativeExtent", [](ConfigText& c) { c.fTable[0].fExtent = "1 -1 2 1 1 2"; },
                   "expected a list of non-negative integers, found \"-1\""},
        RejectCase{"EmptyDModel", [](ConfigText& c) { c.fDModel = " "; },
                   "/ParametricMuonProfile/dModel: dModel needs at least one Chebyshev coefficient, found none"},
        RejectCase{"TwoNMuValues", [](ConfigText& c) { c.fNMuModel = "7 0.9"; },
                   "/ParametricMuonProfile/nMuModel: nMuModel needs 3 values (N0 N1 N2), found 2"},
        RejectCase{"OneThetaValue", [](ConfigText& c) { c.fThetaRange = "60"; },
                   "/ParametricMuonProfile/thetaRange: thetaRange needs 2 values (θmin θmax), found 1"},
        RejectCase{"ReversedThetaRange", [](ConfigText& c) { c.fThetaRange = "88 60"; },
                   "thetaRange has θmin above θmax"},
        RejectCase{"ZeroRadius", [](ConfigText& c) { c.fRadiusMax = "0"; },
                   "/ParametricMuonProfile/radiusMax: radiusMax must be positive, found 0"},
        RejectCase{"NegativeRadius", [](ConfigText& c) { c.fRadiusMax = "-100"; }, "radiusMax must be positive"},
        RejectCase{"TextForANumber", [](ConfigText& c) { c.fTable[1].fBias = "one"; },
                   "/ParametricMuonProfile/cosThetaModel/biasCorrectionFactor: expected one number"},
        RejectCase{"MissingTable", [](ConfigText& c) { c.fOmit = "logEnergyModel"; },
                   "missing configuration element <string>:1: /ParametricMuonProfile/logEnergyModel/"},
        RejectCase{"MissingRadius", [](ConfigText& c) { c.fOmit = "radiusMax"; }, "/ParametricMuonProfile/radiusMax"}),
    [](const testing::TestParamInfo<RejectCase>& testCase) { return std::string(testCase.param.fName); });

TEST(ParametricMuonProfileTables, ZenithRangeIsReadInRadians)
{
  ConfigText config;
  // The element carries unit="deg", so the numbers written here are degrees while the getters
  // return radians.
  config.fThetaRange = "62.5 85";
  ParametricMuonProfile model = config.Build();
  EXPECT_DOUBLE_EQ(model.GetThetaMin(), 62.5 * degree);
  EXPECT_DOUBLE_EQ(model.GetThetaMax(), 85 * degree);
}

// ---- D(θ) and the total muon number ----------------------------------

struct DCase {
  // The coefficients as written in the configuration, lowest order first, then the zenith in
  // degrees and the expected D.
  const char* fDModel;
  double fThetaDeg;
  double fD;
};

std::ostream&
operator<<(std::ostream& os, const DCase& c)
{
  return os << "dModel (" << c.fDModel << ") at " << c.fThetaDeg << " deg";
}

class ParametricMuonProfileD : public testing::TestWithParam<DCase> {};

// D(θ) = c0/2 + c1·T1(z) + c2·T2(z) + …, with z mapping 0° to 90° onto −1 to 1. For "2 1" at 60°,
// z = 1/3 and D = 2/2 + 1/3 = 4/3. A lone coefficient of 3.5 gives 1.75 at every angle.
TEST_P(ParametricMuonProfileD, ChebyshevSeriesWithTheFirstCoefficientHalved)
{
  ConfigText config;
  config.fDModel = GetParam().fDModel;
  const ParametricMuonProfile model = config.Build();
  EXPECT_NEAR(Access::D(model, GetParam().fThetaDeg * degree), GetParam().fD, 1e-14);
}

// z = 2θ/(π/2) − 1: −1 at 0°, −1/3 at 30°, 0 at 45°, 1/3 at 60°, 1 at 90°.
INSTANTIATE_TEST_SUITE_P(Series, ParametricMuonProfileD,
                         testing::Values(DCase{"2 1", 45, 1}, DCase{"2 1", 90, 2}, DCase{"2 1", 0, 0},
                                         DCase{"2 1", 60, 4. / 3},                      // 1 + z
                                         DCase{"0 0 1", 0, 1}, DCase{"0 0 1", 45, -1},  // 2z² − 1
                                         DCase{"0 0 1", 30, 2. / 9 - 1}, DCase{"0 0 1", 90, 1}, DCase{"3.5", 0, 1.75},
                                         DCase{"3.5", 37, 1.75}, DCase{"3.5", 90, 1.75},
                                         // 0.5 + 2z + 3(2z² − 1) − (4z³ − 3z) at z = 1/3
                                         DCase{"1 2 3 -1", 60, 0.5 + 2. / 3 + 3 * (2. / 9 - 1) - (4. / 27 - 1)},
                                         // beyond [0, π/2] the series is extrapolated: z = 5/3
                                         DCase{"2 1", 120, 8. / 3}));

TEST(ParametricMuonProfileD, LongSeriesMatchesTheDirectSumOfChebyshevPolynomials)
{
  ConfigText config;
  config.fDModel = "2.5 -1.25 0.75 0.5 -0.3 0.2 0.1 -0.05";
  const double c[8] = {2.5, -1.25, 0.75, 0.5, -0.3, 0.2, 0.1, -0.05};
  const ParametricMuonProfile model = config.Build();
  // Steps of 7.5 are exact in binary, so the loop does reach 90. Angles stay within 0° to 90°
  // because acos below needs z between −1 and 1.
  for (double thetaDeg = 0; thetaDeg <= 90; thetaDeg += 7.5) {
    const double z = 2 * thetaDeg / 90 - 1;
    double direct = c[0] / 2;
    // T_i(z) = cos(i·acos z), a form that shares no step with the recurrence it checks.
    for (int i = 1; i < 8; ++i)
      direct += c[i] * std::cos(i * std::acos(z));
    EXPECT_NEAR(Access::D(model, thetaDeg * degree), direct, 1e-13) << thetaDeg;
  }
}

// The last bits of D hardly reach the muon number, so the order of the
// recurrence's additions is checked on D itself.
TEST(ParametricMuonProfileD, ClenshawStepsAddInTheOrderWritten)
{
  // A fixed seed makes every run draw the same series, so a failure can be repeated.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> uniform(-1, 1);
  for (int series = 0; series < 50; ++series) {
    // Lengths cycle through 4 to 9 coefficients.
    std::vector<double> c(4 + series % 6);
    std::string text;
    for (double& value : c) {
      value = 40 * uniform(random);
      char number[32];
      // 17 significant digits bring a double back unchanged from text. With fewer, the model would
      // hold other coefficients than c and the exact comparison would fail.
      std::snprintf(number, sizeof(number), "%.17g ", value);
      text += number;
    }
    ConfigText config;
    config.fDModel = text;
    const ParametricMuonProfile model = config.Build();
    for (int i = 0; i < 20; ++i) {
      // Angles from −2 to 2 rad include some beyond 0 and π/2, where the series is extrapolated.
      const double theta = 2 * uniform(random);
      const double z = 2 * theta / 1.5707963267948966 - 1;
      double d = 0, dd = 0;
      // The recurrence runs from the highest coefficient down to c[1] and stops before the
      // unsigned n could wrap. c[0] enters once, halved, in the closing expression. For two
      // coefficients there is a single step, d = c[1] and dd = 0, which gives z·c[1] + c[0]/2.
      for (std::size_t n = c.size() - 1; n >= 1; --n) {
        const double next = 2 * z * d - dd + c[n];
        dd = d;
        d = next;
      }
      // Compared bit for bit: the same terms added in another order could round differently. The
      // assertion stops at the first mismatch instead of reporting up to 1000.
      ASSERT_EQ(Access::D(model, theta), z * d - dd + 0.5 * c[0]) << series << " " << theta;
    }
  }
}

TEST(ParametricMuonProfile, TotalMuonNumberFollowsTheEnergyAndDLaw)
{
  ConfigText config;
  config.fDModel = "2 1";  // D = 1 + z
  // The law is 10^N0 · (E/10^18 eV)^N1 · D^N2. Since N2 is negative here, D = 0 turns the
  // logarithm's −∞ into +∞, and the number itself becomes infinite.
  config.fNMuModel = "7.25 0.9 -1.5";
  const ParametricMuonProfile model = config.Build();
  // At 45° z = 0 and D = 1, and the energy is the reference energy; both logarithms vanish and
  // 10^N0 remains.
  EXPECT_NEAR(Access::TotalMuonNumber(model, 45 * degree, 1e18), std::pow(10, 7.25), 1e-6);
  // At 90° D = 2, so the zenith factor is 2^−1.5 on its own.
  EXPECT_NEAR(Access::TotalMuonNumber(model, 90 * degree, 1e18), std::pow(10, 7.25) * std::pow(2, -1.5), 1e-6);
  // 3·10^19 is 30 times the reference energy. Dividing by 10^7.25 first makes the tolerance apply
  // to a number of order 20.
  EXPECT_NEAR(Access::TotalMuonNumber(model, 45 * degree, 3e19) / std::pow(10, 7.25), std::pow(30, 0.9), 1e-12);
  // D(0) = 0: the logarithm's −∞ passes through.
  EXPECT_EQ(Access::TotalMuonNumber(model, 0, 1e18), INFINITY);
}

// ---- evaluation ----------------------------------------------------------

TEST(ParametricMuonProfile, SingleCoefficientTablesGiveTheSameValuesEverywhere)
{
  ConfigText config;
  // A lone coefficient is the term k = 0 with harmonic 0 in both azimuths. It depends neither on
  // the station nor on the shower, and extrapolating it beyond the radius changes nothing.
  config.fTable[0] = {"0.8", "1 1 2 1 1 2", "-5.5"};
  config.fTable[1] = {"1.1", "1 1 2 1 1 2", "0.4"};
  config.fTable[2] = {"1.2", "1 1 2 1 1 2", "1.3"};
  ParametricMuonProfile model = config.Build();
  // 50° and 89° lie outside the zenith range of 60° to 88°, and the last station lies beyond the
  // radius for some of these showers.
  for (const double thetaDeg : {50., 65., 80., 89.})
    for (const auto& [x, y] : {std::pair{0., 0.}, std::pair{800., -300.}, std::pair{-9000., 4000.}}) {
      const double theta = thetaDeg * degree;
      // The total muon number is taken at the zenith clamped into the range, so the expected value
      // has to clamp as well.
      const double total = Access::TotalMuonNumber(model, std::clamp(theta, 60 * degree, 88 * degree), 1e19);
      EXPECT_NEAR(model.NMuon(x, y, theta, 0.4, 1e19), total * 0.8 * std::pow(10, -5.5), 1e-12 * total)
          << thetaDeg << " " << x;
      EXPECT_NEAR(model.ThetaMuon(x, y, theta, 0.4, 1e19), std::acos(1.1 * 0.4), 1e-15);
      // The table holds log10 of the energy in GeV, and 1e9 turns it into eV. The bias multiplies
      // the energy, not its logarithm: 10^1.3 · 1.2 ≈ 23.9 GeV.
      EXPECT_NEAR(model.EnergyMuon(x, y, theta, 0.4, 1e19), std::pow(10, 1.3) * 1.2 * 1e9, 1e-3);
    }
}

struct ReferenceCase {
  // Inputs are in degrees, eV and metres; the expected results below are a muon number, an angle
  // in radians and an energy in eV.
  double fThetaDeg, fPhiDeg, fEnergy, fX, fY;
  double fNMuon, fThetaMuon, fEnergyMuon;
};

std::ostream&
operator<<(std::ostream& os, const ReferenceCase& c)
{
  return os << "theta " << c.fThetaDeg << " deg, phi " << c.fPhiDeg << " deg, E " << c.fEnergy << " eV, station ("
            << c.fX << ", " << c.fY << ") m";
}

void
ExpectReference(ParametricMuonProfile& model, const ReferenceCase& c)
{
  const double theta = c.fThetaDeg * degree;
  const double phi = c.fPhiDeg * degree;
  // Number and energy span orders of magnitude and get a relative tolerance; the angle is of order
  // 1 and gets an absolute one.
  EXPECT_NEAR(model.NMuon(c.fX, c.fY, theta, phi, c.fEnergy), c.fNMuon, 1e-12 * c.fNMuon);
  EXPECT_NEAR(model.ThetaMuon(c.fX, c.fY, theta, phi, c.fEnergy), c.fThetaMuon, 1e-13);
  EXPECT_NEAR(model.EnergyMuon(c.fX, c.fY, theta, phi, c.fEnergy), c.fEnergyMuon, 1e-12 * c.fEnergyMuon);
}

class ParametricMuonProfileHarmonics : public testing::TestWithParam<ReferenceCase> {};

// Every harmonic in both azimuths stored and nonzero: a coefficient read from
// the wrong place, a sine for a cosine or a wrong harmonic number shows here.
TEST_P(ParametricMuonProfileHarmonics, MatchesTheIndependentEvaluation)
{
  // Each case loads its own model, so no cached table passes from one shower to the next.
  ParametricMuonProfile model = FromFile(kFixtures + "Harmonics.xml");
  ExpectReference(model, GetParam());
}

// Besides ordinary stations the cases take each special path: a zenith below and one above the
// range, a station beyond the radius, and the core, where √r = 0 leaves just the k = 0 terms.
INSTANTIATE_TEST_SUITE_P(
    Showers, ParametricMuonProfileHarmonics,
    testing::Values(
        ReferenceCase{70, 30, 1e+19, 800, -300, 19.127548469113609, 1.2776244418668521, 34041521018.277443},
        ReferenceCase{80, -120, 3e+19, -1500, 400, 14.505624353310452, 1.1897437943677984, 13370351497.485353},
        ReferenceCase{65, 200, 5e+18, 200, 1200, 3.8717512077781295, 1.1724133647436301, 19655351805.918209},
        // below the zenith range: tables of 60°, station projected at 50°
        ReferenceCase{50, 45, 1e+19, 600, 600, 27.142226202343778, 1.1719592145442324, 25937038053.566902},
        // above it: tables of 88°, station projected at 89.5°
        ReferenceCase{89.5, 10, 1e+19, 1000, 500, 41.684606719826654, 1.2715382520465972, 23305578599.884235},
        // beyond the radius (r⊥ = 4000 m > 2500 m)
        ReferenceCase{75, 0, 1e+19, 0, 4000, 0.22543240507693652, 1.2628082530759581, 14067329024.566414},
        // the core
        ReferenceCase{60, 90, 1e+19, 0, 0, 593.96108332683912, 1.3103840542594425, 47842350416.551682}));

class ParametricMuonProfileExample : public testing::TestWithParam<ReferenceCase> {};

TEST_P(ParametricMuonProfileExample, MatchesTheIndependentEvaluation)
{
  ParametricMuonProfile model = FromFile(ORVANE_SOURCE_DIR "/examples/ParametricMuonProfile.xml");
  ExpectReference(model, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Showers, ParametricMuonProfileExample,
    testing::Values(
        ReferenceCase{70, 0, 1e+19, 0, 1000, 6.9443564120724428, 1.2224033675382988, 29547904097.603054},
        ReferenceCase{80, 35, 3e+19, -700, 900, 12.815001997675335, 1.3954916394059504, 49550675263.269112},
        ReferenceCase{62, -100, 2e+18, 1500, -2000, 0.17325750289770167, 1.0826982158851892, 13009567616.806555},
        ReferenceCase{75, 150, 1e+19, 6000, -3000, 1.2259059375208219, 1.3088677006971976, 29434003133.553368}));

TEST(ParametricMuonProfileExample, BehavesLikeAnInclinedShower)
{
  ParametricMuonProfile model = FromFile(ORVANE_SOURCE_DIR "/examples/ParametricMuonProfile.xml");
  for (const double thetaDeg : {60., 70., 80., 88.}) {
    const double theta = thetaDeg * degree;
    // Starting at infinity lets the first station pass both comparisons. The bounds start afresh
    // for each zenith.
    double lastNumber = INFINITY;
    double lastEnergy = INFINITY;
    for (const double r : {50., 300., 1000., 2000., 3500., 6000.}) {
      const double number = model.NMuon(0, r, theta, 0, 1e19);
      const double energy = model.EnergyMuon(0, r, theta, 0, 1e19);
      EXPECT_LT(number, lastNumber) << thetaDeg << " " << r;
      // The energy may stay equal from one station to the next because it is held constant beyond
      // the radius, while the muon number keeps falling there.
      EXPECT_LE(energy, lastEnergy) << thetaDeg << " " << r;
      EXPECT_NEAR(model.ThetaMuon(0, r, theta, 0, 1e19), theta, 0.1 * degree) << thetaDeg << " " << r;
      lastNumber = number;
      lastEnergy = energy;
    }
  }
}

// ---- the cache ---------------------------------------------------------

class ParametricMuonProfileCache : public testing::Test {
 protected:
  // Adds 1 to the constant term of the cached muon-number expansion: a
  // query that reuses the cache then gives ten times the muon number, one
  // that rebuilds overwrites the mark.
  void MarkLocalTables() { Access::LocalData(fModel, ParametricMuonProfile::eNMuTank)[0][0][0] += 1; }

  // GoogleTest creates a new fixture object for each test, so every test starts with a model that
  // has not been queried.
  ParametricMuonProfile fModel = FromFile(kFixtures + "Harmonics.xml");
  // 72° is inside the zenith range, also after a tenfold-percent change to 79.2°, so clamping does
  // not hide a change of zenith.
  const double fTheta = 72 * degree;
  const double fPhi = 0.7;
};

TEST_F(ParametricMuonProfileCache, StartsEmptyAndTheFirstQueryBuilds)
{
  // NaN equals nothing, not even itself, so a comparison with this key cannot match and the first
  // query has to build.
  EXPECT_TRUE(std::isnan(Access::CachedTheta(fModel)));
  const auto& local = Access::LocalData(fModel, ParametricMuonProfile::eNMuTank);
  // Two powers, three harmonics, and cosine and sine make 12 elements, all zero before the first
  // query. The reference stays bound to the model's table and shows its new content after the
  // build.
  EXPECT_EQ(std::count(local.data(), local.data() + local.num_elements(), 0.), 12);
  fModel.NMuon(300, 200, fTheta, fPhi, 1e19);
  EXPECT_EQ(Access::CachedTheta(fModel), fTheta);
  // One sine of j = 0 remains for each of the two powers k.
  EXPECT_EQ(std::count(local.data(), local.data() + local.num_elements(), 0.), 2);  // the j = 0 sines
}

TEST_F(ParametricMuonProfileCache, SameShowerReusesTheTablesAtEveryStation)
{
  // Both values are taken before the mark, at stations that differ in distance and azimuth, to
  // show that the tables do not depend on the station.
  const double before = fModel.NMuon(300, 200, fTheta, fPhi, 1e19);
  const double elsewhere = fModel.NMuon(-900, 1500, fTheta, fPhi, 1e19);
  MarkLocalTables();
  // The table expands log10 of the muon number, so 1 more in the term k = 0, j = 0 multiplies the
  // result by 10 at any station. A rebuild would return the old value.
  EXPECT_NEAR(fModel.NMuon(300, 200, fTheta, fPhi, 1e19), 10 * before, 1e-12 * before);
  EXPECT_NEAR(fModel.NMuon(-900, 1500, fTheta, fPhi, 1e19), 10 * elsewhere, 1e-12 * elsewhere);
}

// Each flagged coordinate moves to the next double, or by a lot.
struct ShowerChange {
  // The first three flags choose which coordinates move; fLarge chooses between a step to the
  // neighbouring double and one of 10 percent.
  const char* fName;
  bool fTheta, fPhi, fEnergy, fLarge;
};

double
Moved(const double value, const bool move, const bool large)
{
  if (!move)
    return value;
  // The smallest possible step shows that the cache key is compared exactly: a comparison with a
  // tolerance would keep the marked tables.
  return large ? 1.1 * value : std::nextafter(value, INFINITY);
}

std::ostream&
operator<<(std::ostream& os, const ShowerChange& c)
{
  return os << c.fName;
}

class ParametricMuonProfileRebuild : public ParametricMuonProfileCache,
                                     public testing::WithParamInterface<ShowerChange> {};

TEST_P(ParametricMuonProfileRebuild, AnyChangeOfTheShowerRebuilds)
{
  const ShowerChange& change = GetParam();
  fModel.NMuon(300, 200, fTheta, fPhi, 1e19);
  // If the changed shower wrongly reused the cache, the mark would make the result about ten times
  // too large.
  MarkLocalTables();
  const double theta = Moved(fTheta, change.fTheta, change.fLarge);
  const double phi = Moved(fPhi, change.fPhi, change.fLarge);
  const double energy = Moved(1e19, change.fEnergy, change.fLarge);
  ParametricMuonProfile fresh = FromFile(kFixtures + "Harmonics.xml");
  // Exact equality: a rebuilt cache has to hold the same bits as one built for the first time,
  // with nothing left over from the earlier shower.
  EXPECT_EQ(fModel.NMuon(300, 200, theta, phi, energy), fresh.NMuon(300, 200, theta, phi, energy));
}

// One case per coordinate makes sure that none is left out of the comparison; the last case moves
// all three.
INSTANTIATE_TEST_SUITE_P(Changes, ParametricMuonProfileRebuild,
                         testing::Values(ShowerChange{"Zenith", true, false, false, false},
                                         ShowerChange{"Azimuth", false, true, false, false},
                                         ShowerChange{"Energy", false, false, true, false},
                                         ShowerChange{"All", true, true, true, true}),
                         [](const testing::TestParamInfo<ShowerChange>& testCase) {
                           return std::string(testCase.param.fName);
                         });

TEST_F(ParametricMuonProfileCache, EnergyChangesOnlyTheTotalMuonNumber)
{
  const double n1 = fModel.NMuon(300, 200, fTheta, fPhi, 1e19);
  const double angle1 = fModel.ThetaMuon(300, 200, fTheta, fPhi, 1e19);
  const double energy1 = fModel.EnergyMuon(300, 200, fTheta, fPhi, 1e19);
  const double n2 = fModel.NMuon(300, 200, fTheta, fPhi, 4e19);
  // Shower geometry and tables are the same in both queries, so the ratio is (4e19/1e19)^N1 with
  // N1 = 0.93.
  EXPECT_NEAR(n2 / n1, std::pow(4, 0.93), 1e-12);
  // Angle and energy do not contain the total muon number, hence exact equality instead of a
  // tolerance.
  EXPECT_EQ(fModel.ThetaMuon(300, 200, fTheta, fPhi, 4e19), angle1);
  EXPECT_EQ(fModel.EnergyMuon(300, 200, fTheta, fPhi, 4e19), energy1);
}

TEST_F(ParametricMuonProfileCache, ZenithsOutsideTheRangeShareTheTablesOfItsEdge)
{
  const double phi = 45 * degree;
  fModel.NMuon(600, 600, 50 * degree, phi, 1e19);
  // The key holds the clamped zenith, and the values below are derived from that zenith too, not
  // from the 50° of the query.
  EXPECT_EQ(Access::CachedTheta(fModel), fModel.GetThetaMin());
  EXPECT_EQ(Access::CachedBPsi(fModel), tls::GetBpsi(fModel.GetThetaMin(), phi));
  EXPECT_EQ(Access::CachedMuonNumber(fModel), Access::TotalMuonNumber(fModel, fModel.GetThetaMin(), 1e19));

  // 55° clamps to the same key: no rebuild, but its own projection.
  MarkLocalTables();
  const double marked = fModel.NMuon(600, 600, 55 * degree, phi, 1e19);
  ParametricMuonProfile fresh = FromFile(kFixtures + "Harmonics.xml");
  // The factor of 10 proves that the marked tables were used, and agreement with a fresh model at
  // 55° proves that the station was still projected with the true zenith.
  EXPECT_NEAR(marked, 10 * fresh.NMuon(600, 600, 55 * degree, phi, 1e19), 1e-12 * marked);
  // Both zeniths use the tables of 60°, so the difference comes from the projection alone.
  EXPECT_NE(fresh.NMuon(600, 600, 55 * degree, phi, 1e19), fresh.NMuon(600, 600, 60 * degree, phi, 1e19));

  fModel.NMuon(600, 600, 89.9 * degree, phi, 1e19);
  EXPECT_EQ(Access::CachedTheta(fModel), fModel.GetThetaMax());
}

TEST_F(ParametricMuonProfileCache, NaNZenithGivesNaNAndLeavesNoStaleTables)
{
  const double expected = fModel.NMuon(300, 200, fTheta, fPhi, 1e19);
  // Asked twice because the first NaN query may leave NaN in the key: the second must not take
  // that for a match with something valid.
  EXPECT_TRUE(std::isnan(fModel.NMuon(300, 200, kNaN, fPhi, 1e19)));
  EXPECT_TRUE(std::isnan(fModel.NMuon(300, 200, kNaN, fPhi, 1e19)));
  // The tables of the first query are gone by now; returning to its shower has to rebuild them and
  // give the same bits.
  EXPECT_EQ(fModel.NMuon(300, 200, fTheta, fPhi, 1e19), expected);
}

// ---- beyond the radius and the cosine clamp --------------------------

// Quadratic expansions in s without harmonics, radius 2500 m (√R = 50).
// Stations on the +y axis of a shower from φ = 0 lie at r⊥ = y.
class ParametricMuonProfileRadius : public testing::Test {
 protected:
  static ParametricMuonProfile Build()
  {
    ConfigText config;
    // With s = √r⊥ the exponent is P(s) = −4 − 0.05·s + 0.0004·s². At the radius P(50) = −4 − 2.5
    // + 1 = −5.5. Left to itself the quadratic would rise again beyond s = 62.5, so the
    // continuation is easy to tell from the expansion.
    config.fTable[0] = {"1", "3 1 2 1 1 2", "-4 -0.05 0.0004"};  // P(50) = −5.5, P(47.5) = −5.4725
    config.fTable[1] = {"1", "2 1 2 1 1 2", "0.3 -0.002"};
    config.fTable[2] = {"1", "2 1 2 1 1 2", "1.6 -0.01"};
    return config.Build();
  }
  // For this shower direction s = √y, and the result is log10 of the total plus the exponent P.
  double LogN(const double y) { return std::log10(fModel.NMuon(0, y, fTheta, 0, 1e19)); }

  ParametricMuonProfile fModel = Build();
  const double fTheta = 75 * degree;
};

TEST_F(ParametricMuonProfileRadius, MuonNumberContinuesWithTheSlopeOfTheLastFivePercent)
{
  const double total = Access::TotalMuonNumber(fModel, fTheta, 1e19);
  // The slope is the difference between 95 % and 100 % of √R, s = 47.5 and 50: −0.0275/2.5 =
  // −0.011. The derivative at 50 would be −0.01, which at s = 200 is off by 150·0.001 = 0.15, far
  // more than the tolerance.
  const double slope = (-5.5 + 5.4725) / 2.5;
  EXPECT_NEAR(LogN(2500) - std::log10(total), -5.5, 1e-13);
  // At s = 80 the expected exponent is −5.5 − 30·0.011 = −5.83.
  for (const double s : {50.001, 51., 80., 200.})
    EXPECT_NEAR(LogN(s * s) - std::log10(total), -5.5 + (s - 50) * slope, 1e-12) << s;
  // Continuous at the radius.
  EXPECT_NEAR(fModel.NMuon(0, 2500 * (1 + 1e-12), fTheta, 0, 1e19), fModel.NMuon(0, 2500, fTheta, 0, 1e19),
              1e-12 * fModel.NMuon(0, 2500, fTheta, 0, 1e19));
}

TEST_F(ParametricMuonProfileRadius, AngleAndEnergyStayAtTheirValuesAtTheRadius)
{
  const double angle = fModel.ThetaMuon(0, 2500, fTheta, 0, 1e19);
  const double energy = fModel.EnergyMuon(0, 2500, fTheta, 0, 1e19);
  // At s = 50 the cosine is 0.3 − 0.1 = 0.2 and the exponent of the energy is 1.6 − 0.5 = 1.1.
  EXPECT_NEAR(angle, std::acos(0.3 - 0.002 * 50), 1e-15);
  EXPECT_NEAR(energy, std::pow(10, 1.6 - 0.01 * 50) * 1e9, 1e-3);
  // Beyond the radius s is held at 50, so the results equal those at the radius exactly, even 0.5
  // m outside.
  for (const double y : {2500.5, 4000., 1e5}) {
    EXPECT_EQ(fModel.ThetaMuon(0, y, fTheta, 0, 1e19), angle) << y;
    EXPECT_EQ(fModel.EnergyMuon(0, y, fTheta, 0, 1e19), energy) << y;
  }
  // Inside the radius the expansion does vary: y = 1600 m gives s = 40 and a cosine of 0.22.
  EXPECT_NEAR(fModel.ThetaMuon(0, 1600, fTheta, 0, 1e19), std::acos(0.3 - 0.002 * 40), 1e-15);
  EXPECT_NEAR(fModel.EnergyMuon(0, 1600, fTheta, 0, 1e19), std::pow(10, 1.6 - 0.01 * 40) * 1e9, 1e-3);
}

struct CosineCase {
  // Bias and value are the texts written into the cosine table; the angle is in radians.
  const char* fBias;
  const char* fValue;
  double fAngle;
};

std::ostream&
operator<<(std::ostream& os, const CosineCase& c)
{
  return os << "bias " << c.fBias << " times " << c.fValue;
}

class ParametricMuonProfileCosine : public testing::TestWithParam<CosineCase> {};

// The product of bias and table value is limited to 0 to 1 before acos, so angles lie between 0
// and π/2 and acos never sees a number for which it returns NaN.
TEST_P(ParametricMuonProfileCosine, BiasCorrectedCosineIsClampedIntoZeroToOne)
{
  ConfigText config;
  config.fTable[1] = {GetParam().fBias, "1 1 2 1 1 2", GetParam().fValue};
  ParametricMuonProfile model = config.Build();
  EXPECT_NEAR(model.ThetaMuon(500, 500, 70 * degree, 0, 1e19), GetParam().fAngle, 1e-15);
}

// 2·0.65 = 1.3 shows the order of steps: the table value alone is in range, and clamping it before
// the bias would leave 1.3 for acos. −1·0.5 likewise falls below 0 and gives π/2, while 2·0.25 =
// 0.5 passes unclamped and gives π/3.
INSTANTIATE_TEST_SUITE_P(Values, ParametricMuonProfileCosine,
                         testing::Values(CosineCase{"1", "-0.2", utl::kPi / 2}, CosineCase{"1", "1.3", 0},
                                         CosineCase{"2", "0.65", 0}, CosineCase{"-1", "0.5", utl::kPi / 2},
                                         CosineCase{"2", "0.25", utl::kPi / 3}, CosineCase{"1", "0", utl::kPi / 2},
                                         CosineCase{"1", "1", 0}));

TEST(ParametricMuonProfile, UnknownProfileTypeGivesZero)
{
  ParametricMuonProfile model = ConfigText().Build();
  // The three tables have the types 0 to 2, so 3 is the first value without one; it yields 0
  // rather than an exception.
  EXPECT_EQ(Access::EvaluateProfile(model, 3, 100, 100, 70 * degree, 0, 1e19), 0);
}

}  // namespace
