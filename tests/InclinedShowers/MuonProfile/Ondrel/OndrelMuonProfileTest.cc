// SPDX-License-Identifier: BSD-3-Clause
// The histogram muon profile on small density files written by the tests:
// the grid and azimuth mapping, the maps chosen for a shower, the
// interpolation inside the maps and the extrapolation beyond them, the
// interpolation between grid points, the energy scaling, the muon energy
// law, and the failures (unreadable file, missing or undecodable maps,
// zenith ranges off the grid, non-finite directions).

#include <InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>
#include <tls/MuonProfile.h>
#include <tls/ShowerPlaneGeometry.h>
#include <tls/TankGeometry.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/NoDataForModelException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace OndrelMuonProfileNS {

// Reaches the current profile, which has no public accessors.
class OndrelMuonProfileTestAccess {
 public:
  static std::vector<std::string> HistogramNames(const OndrelMuonProfile& model)
  {
    std::vector<std::string> names;
    for (const auto* h : {&model.fHistDen1, &model.fHistDen2, &model.fHistDen3, &model.fHistDen4})
      names.push_back(*h ? (*h)->GetName() : "");
    return names;
  }
  static std::vector<unsigned int> Indices(const OndrelMuonProfile& model)
  {
    return {model.fIndexThetaLow, model.fIndexThetaUp, model.fIndexPhiLow, model.fIndexPhiUp};
  }
  static double NMuonScaleEnergy(const OndrelMuonProfile& model) { return model.fNMuonScaleEnergy; }
  static double Theta(const OndrelMuonProfile& model) { return model.fTheta; }
};

}  // namespace OndrelMuonProfileNS

namespace {

using OndrelMuonProfileNS::OndrelMuonProfile;
using Access = OndrelMuonProfileNS::OndrelMuonProfileTestAccess;
using utl::degree;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Content of the map of zenith Z and azimuth P [deg] at bin centre (x, y) [m].
using Content = std::function<double(double Z, double P, double x, double y)>;

struct MapSet {
  std::vector<unsigned int> fZeniths;
  std::vector<unsigned int> fAzimuths;
  int fBins;
  double fHalfWidth;
  Content fContent;
};

// Files of this process, removed when it ends.
struct TempFiles {
  std::vector<std::string> fPaths;
  ~TempFiles()
  {
    for (const std::string& path : fPaths)
      std::remove(path.c_str());
  }
};

std::string
TempPath(const std::string& name)
{
  static TempFiles files;
  files.fPaths.push_back(orvane::test::ProcessTemporaryDirectory() + "ondrel_" + name);
  return files.fPaths.back();
}

// Writes one map per (zenith, azimuth) of the set, named as the model names them.
std::string
WriteMaps(const std::string& name, const MapSet& set)
{
  const std::string path = TempPath(name);
  rootio::Writer out(path, rootio::Writer::kUncompressed);
  for (const unsigned int zenith : set.fZeniths)
    for (const unsigned int azimuth : set.fAzimuths) {
      const std::string histName = "h" + std::to_string(1000 * zenith + azimuth);
      rootio::Hist2D h(histName, histName, set.fBins, -set.fHalfWidth, set.fHalfWidth, set.fBins, -set.fHalfWidth,
                       set.fHalfWidth);
      for (int ix = 0; ix <= set.fBins + 1; ++ix)
        for (int iy = 0; iy <= set.fBins + 1; ++iy)
          h.SetBinContent(
              ix, iy, set.fContent(zenith, azimuth, h.GetXaxis()->GetBinCenter(ix), h.GetYaxis()->GetBinCenter(iy)));
      out.Write(h);
    }
  out.Close();
  return path;
}

std::vector<unsigned int>
AllAzimuths()
{
  std::vector<unsigned int> azimuths;
  for (unsigned int p = 0; p <= 180; p += 5)
    azimuths.push_back(p);
  return azimuths;
}

std::string
Config(const std::string& path, const std::string& thetaRange = "60 80", const std::string& exponent = "0.9",
       const std::string& scale = "1")
{
  return "<OndrelMuonProfile><nMuModel><exponent>" + exponent + "</exponent><scale>" + scale +
         "</scale></nMuModel><thetaRange unit=\"deg\">" + thetaRange + "</thetaRange><directory>" + path +
         "</directory></OndrelMuonProfile>";
}

OndrelMuonProfile
Model(const std::string& path, const std::string& thetaRange = "60 80", const std::string& exponent = "0.9",
      const std::string& scale = "1")
{
  return OndrelMuonProfile(utl::Reader::FromString(Config(path, thetaRange, exponent, scale)).GetTopBranch());
}

// Maps of constant content Z²/10 + P: not linear in the zenith, so that the
// weights of the grid interpolation show.
double
GridValue(const double zenith, const double azimuth)
{
  return zenith * zenith / 10 + azimuth;
}

const std::string&
GridFile()
{
  static const std::string path =
      WriteMaps("grid.root", {{60, 62, 64, 66, 68, 70, 72, 74, 76, 78, 80},
                              AllAzimuths(),
                              4,
                              4000,
                              [](const double z, const double p, double, double) { return GridValue(z, p); }});
  return path;
}

// Maps linear in the shower-plane coordinates, 100 m bins over ±4000 m, so
// that the interpolation inside them is exact and the extrapolation differs.
constexpr double kA = 10;
constexpr double kBx = 1e-3;
constexpr double kBy = 5e-4;

double
Plane(const double x, const double y)
{
  return kA + kBx * x + kBy * y;
}

const std::string&
PlaneFile()
{
  static const std::string path = WriteMaps(
      "plane.root",
      {{60, 62}, AllAzimuths(), 80, 4000, [](double, double, const double x, const double y) { return Plane(x, y); }});
  return path;
}

// The ground position of the station at (r⊥, ζ) of the shower.
std::pair<double, double>
Station(const double rPerp, const double zeta, const double theta, const double phi)
{
  const double psi = zeta + tls::GetBpsi(theta, phi) - utl::kPiOver2;
  const double xRotate = rPerp * std::cos(psi) / std::cos(theta);
  const double yRotate = rPerp * std::sin(psi);
  return {std::cos(phi) * xRotate - std::sin(phi) * yRotate, std::sin(phi) * xRotate + std::cos(phi) * yRotate};
}

// Muons in the tank for a shower-plane density at the reference energy and scale 1.
double
Muons(const double density, const double theta)
{
  return density * std::cos(theta) * tls::TankGroundArea(theta);
}

// ---------------------------------------------------------------------------
// Grid functions and azimuth mapping

TEST(OndrelMuonProfileGrid, ApproxRoundsToTheNearestMultipleHalvesUp)
{
  EXPECT_DOUBLE_EQ(OndrelMuonProfile::approx(62.00049, 0.001), 62);
  EXPECT_DOUBLE_EQ(OndrelMuonProfile::approx(62.0006, 0.001), 62.001);
  EXPECT_DOUBLE_EQ(OndrelMuonProfile::approx(2.5, 1), 3);
  EXPECT_DOUBLE_EQ(OndrelMuonProfile::approx(-2.5, 1), -2);
}

TEST(OndrelMuonProfileGrid, ZenithIndicesBracketTheZenithAndSnapWithinHalfAThousandthDegree)
{
  struct Case {
    double fTheta;
    unsigned int fLow, fUp;
  };
  const Case cases[] = {{60, 0, 0},      {61, 0, 1},      {63, 1, 2},      {62.0004, 1, 1},
                        {61.9996, 1, 1}, {62.0006, 1, 2}, {61.9994, 0, 1}, {76, 8, 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(OndrelMuonProfile::Theta2IndexLower(c.fTheta), c.fLow) << c.fTheta;
    EXPECT_EQ(OndrelMuonProfile::Theta2IndexUpper(c.fTheta), c.fUp) << c.fTheta;
    EXPECT_EQ(OndrelMuonProfile::Index2Theta(c.fLow), 60 + 2. * c.fLow);
  }
  EXPECT_EQ(OndrelMuonProfile::HistogramName(1, 45), "h62045");
  EXPECT_EQ(OndrelMuonProfile::HistogramName(0, 180), "h60180");
  EXPECT_EQ(OndrelMuonProfile::Index2Phi(47), 45);
}

TEST(OndrelMuonProfileGrid, AzimuthMappingTable)
{
  struct Case {
    double fPhi;
    double fMapped;
    unsigned int fLow, fUp;
  };
  const Case cases[] = {{0, 90 - 3.92, 85, 90},
                        {90, 3.92, 0, 5},
                        {180, 90 + 3.92, 90, 95},
                        {270, 180 - 3.92, 175, 180},
                        {-90, 180 - 3.92, 175, 180},
                        {86.08, 0, 0, 0},
                        // Beyond the formula's reach: brought into one turn first.
                        {720, 90 - 3.92, 85, 90},
                        {-300, 90 - 60 - 3.92, 25, 30},
                        {1e6 * 360 + 90, 3.92, 0, 5}};
  for (const Case& c : cases) {
    const double mapped = OndrelMuonProfile::PhiMap(c.fPhi);
    EXPECT_NEAR(mapped, c.fMapped, 1e-9) << c.fPhi;
    EXPECT_GE(mapped, 0) << c.fPhi;
    EXPECT_LE(mapped, 180) << c.fPhi;
    EXPECT_EQ(OndrelMuonProfile::Phi2IndexLower(mapped), c.fLow) << c.fPhi;
    EXPECT_EQ(OndrelMuonProfile::Phi2IndexUpper(mapped), c.fUp) << c.fPhi;
  }
  EXPECT_TRUE(std::isnan(OndrelMuonProfile::PhiMap(kNaN)));
  EXPECT_TRUE(std::isnan(OndrelMuonProfile::PhiMap(INFINITY)));
}

TEST(OndrelMuonProfileGrid, MappedAzimuthUsesTheDeclinationInDegreesAsTheDivisionGivesIt)
{
  // 3.92° as computed from the declination in radians is 3.9200000000000004,
  // one step above the literal 3.92; the mapped azimuth shows it where no
  // turn is added, i.e. for small mapped azimuths (and so in the weight u).
  const double declinationDeg = tls::kDeclination / degree;
  ASSERT_EQ(declinationDeg, 3.9200000000000004);
  ASSERT_NE(declinationDeg, 3.92);
  for (const double phi : {84., 85.5, 86., 83.25, 0., 45., -90.})
    EXPECT_EQ(OndrelMuonProfile::PhiMap(phi), 90 - phi - 3.9200000000000004) << phi;
  EXPECT_EQ(OndrelMuonProfile::PhiMap(84), 2.0799999999999996);
}

TEST(OndrelMuonProfileGrid, EveryAzimuthMapsIntoTheGrid)
{
  for (double phi = -2000; phi <= 2000; phi += 0.37) {
    const double mapped = OndrelMuonProfile::PhiMap(phi);
    ASSERT_GE(mapped, 0) << phi;
    ASSERT_LE(mapped, 180) << phi;
  }
}

// ---------------------------------------------------------------------------
// Construction

TEST(OndrelMuonProfile, ConstructorLoadsTheMapsOfTheLowestZenithAndAzimuthZero)
{
  const OndrelMuonProfile model = Model(GridFile());
  EXPECT_EQ(Access::HistogramNames(model), (std::vector<std::string>{"h60085", "h60090", "h60085", "h60090"}));
  EXPECT_EQ(Access::Theta(model), 60 * degree);
  EXPECT_EQ(Access::NMuonScaleEnergy(model), 1);
}

TEST(OndrelMuonProfile, ZenithRangeComesFromTheConfiguration)
{
  OndrelMuonProfile model = Model(GridFile(), "62 76");
  EXPECT_EQ(model.GetThetaMin(), 62 * degree);
  EXPECT_EQ(model.GetThetaMax(), 76 * degree);
  // A lower zenith uses the maps of θmin, a higher one those of θmax.
  model.NMuon(0, 0, 50 * degree, 0, 1e19);
  EXPECT_EQ(Access::HistogramNames(model)[0], "h62085");
  model.NMuon(0, 0, 89 * degree, 0, 1e19);
  EXPECT_EQ(Access::HistogramNames(model)[0], "h76085");
}

TEST(OndrelMuonProfile, RejectsZenithRangesOffTheGrid)
{
  struct Case {
    std::string fRange;
    std::string fMessage;
  };
  const Case cases[] = {{"59 80", "thetaRange starts at 59 deg, below the lowest zenith of the density maps (60 deg)"},
                        {"-10 80", "below the lowest zenith"},
                        {"60 91", "thetaRange ends at 91 deg, above 90 deg"},
                        {"70 62", "thetaRange has θmin above θmax"},
                        {"70", "thetaRange needs 2 values (θmin θmax), found 1"}};
  for (const Case& c : cases) {
    try {
      Model(GridFile(), c.fRange);
      ADD_FAILURE() << c.fRange << " accepted";
    } catch (const utl::InvalidConfigurationException& error) {
      EXPECT_NE(error.GetMessage().find("thetaRange"), std::string::npos) << error.GetMessage();
      EXPECT_NE(error.GetMessage().find(c.fMessage), std::string::npos) << error.GetMessage();
    }
  }
  // Within 0.0005° of the first grid line is on it, and so is 90° at either end.
  EXPECT_EQ(Access::HistogramNames(Model(GridFile(), "59.9996 80"))[0], "h60085");
  EXPECT_EQ(Model(GridFile(), "60 90.0004").GetThetaMax(), 90.0004 * degree);
  // Radians rounded to four places: 60.0001° to 90.0002°.
  const std::string radians =
      "<OndrelMuonProfile><nMuModel><exponent>0.9</exponent><scale>1</scale></nMuModel>"
      "<thetaRange>1.0472 1.5708</thetaRange><directory>" +
      GridFile() + "</directory></OndrelMuonProfile>";
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);  // the maps above 80° are missing
  const OndrelMuonProfile fromRadians(utl::Reader::FromString(radians).GetTopBranch());
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  EXPECT_EQ(Access::HistogramNames(fromRadians)[0], "h60085");
}

TEST(OndrelMuonProfile, UnreadableFileThrowsWithItsPath)
{
  const std::string notRoot = TempPath("not-root.root");
  std::ofstream(notRoot) << "this is not a ROOT file\n";
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  for (const std::string& path : {TempPath("absent.root"), notRoot}) {
    try {
      Model(path);
      ADD_FAILURE() << path << " accepted";
    } catch (const utl::NoDataForModelException& error) {
      EXPECT_EQ(error.GetMessage(), "Could not read histogram file " + path + "\n");
    }
  }
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  // The reason is in the log.
  EXPECT_NE(log.str().find(notRoot), std::string::npos) << log.str();
}

TEST(OndrelMuonProfile, DataFileIsRelativeToTheConfigurationFile)
{
  const std::string config = TempPath("relative.xml");
  const std::string file = GridFile();
  std::ofstream(config) << Config(file.substr(file.rfind('/') + 1));
  OndrelMuonProfile model(utl::Reader(config, utl::Reader::eNONE).GetTopBranch());
  EXPECT_EQ(Access::HistogramNames(model)[0], "h60085");
}

// ---------------------------------------------------------------------------
// Missing and undecodable maps

TEST(OndrelMuonProfile, MissingMapsAreListedInOrder)
{
  // Only h60085: the first profile needs h60090 as maps 2 and 4.
  const std::string path =
      WriteMaps("only60085.root", {{60}, {85}, 4, 4000, [](double, double, double, double) { return 1.; }});
  try {
    Model(path);
    ADD_FAILURE() << "accepted";
  } catch (const utl::NoDataForModelException& error) {
    EXPECT_EQ(error.GetMessage(),
              "the following histograms are missing in file " + path + ": h60090 h60090 \n\tTheta: 60 Phi: 0\n");
  }
}

TEST(OndrelMuonProfile, FailedProfileIsNotSetAndLoadsAgain)
{
  // Zeniths 60 and 62 only, azimuths all: 63° needs 64°.
  const std::string path =
      WriteMaps("upto62.root",
                {{60, 62}, AllAzimuths(), 4, 4000, [](double z, double p, double, double) { return GridValue(z, p); }});
  OndrelMuonProfile model = Model(path);
  const std::string expected =
      "the following histograms are missing in file " + path + ": h64120 h64125 \n\tTheta: 63 Phi: -35\n";
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      model.NMuon(100, 0, 63 * degree, -35 * degree, 1e19);
      ADD_FAILURE() << "attempt " << attempt << " accepted";
    } catch (const utl::NoDataForModelException& error) {
      EXPECT_EQ(error.GetMessage(), expected) << "attempt " << attempt;
    }
  }
  // A shower on the file's grid still works afterwards.
  const double u = (OndrelMuonProfile::PhiMap(0) - 85) / 5;
  const double muons = model.NMuon(0, 0, 62 * degree, 0, 1e19);
  EXPECT_NEAR(muons, Muons((1 - u) * GridValue(62, 85) + u * GridValue(62, 90), 62 * degree), 1e-12 * muons);
}

TEST(OndrelMuonProfile, MapsMissingInTheZenithRangeAreWarnedOfAtConstruction)
{
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  const std::string path =
      WriteMaps("upto62-warn.root",
                {{60, 62}, AllAzimuths(), 4, 4000, [](double z, double p, double, double) { return GridValue(z, p); }});
  Model(path, "60 63");
  Model(path, "60 62");
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  const std::string text = log.str();
  EXPECT_NE(text.find("37 of the 111 density maps for zeniths 60 to 64 deg are missing in file " + path +
                      " (h64000 h64005 h64010 h64015 h64020 ...); showers that need them will fail"),
            std::string::npos)
      << text;
  // The range 60 to 62 lacks nothing: one warning only.
  EXPECT_EQ(text.find("density maps", text.find("density maps") + 1), std::string::npos) << text;
}

TEST(OndrelMuonProfile, MapOfAnotherClassIsReportedWithItsName)
{
  const std::string path = TempPath("wrong-class.root");
  {
    rootio::Writer out(path, rootio::Writer::kUncompressed);
    out.Write(rootio::Hist1D("h60085", "", 4, 0, 1));
    out.Write(rootio::Hist2D("h60090", "", 4, -4000, 4000, 4, -4000, 4000));
    out.Close();
  }
  try {
    Model(path);
    ADD_FAILURE() << "accepted";
  } catch (const utl::NoDataForModelException& error) {
    EXPECT_NE(error.GetMessage().find("histogram h60085 in file " + path + " cannot be read as a 2-D histogram"),
              std::string::npos)
        << error.GetMessage();
  }
}

// A density that is not a number would come back as the muon number.
TEST(OndrelMuonProfile, MapWithANonFiniteDensityIsRefusedWithItsBin)
{
  const std::string path =
      WriteMaps("nan-density.root", {{60}, {85, 90}, 4, 4000, [](double, const double p, const double x, double y) {
                                       return p == 90 && x > 2000 && y < -2000 ? std::nan("") : 1.;
                                     }});
  try {
    Model(path);
    ADD_FAILURE() << "accepted";
  } catch (const utl::NoDataForModelException& error) {
    EXPECT_EQ(error.GetMessage(), "histogram h60090 in file " + path + " holds the density nan in bin (4, 0)");
  }
}

TEST(OndrelMuonProfile, NonFiniteDirectionsThrowInsteadOfFormingANameFromGarbage)
{
  OndrelMuonProfile model = Model(GridFile());
  for (const auto& [theta, phi] :
       {std::pair{kNaN, 0.}, std::pair{70 * degree, kNaN}, std::pair{70 * degree, double(INFINITY)}})
    EXPECT_THROW(model.NMuon(100, 0, theta, phi, 1e19), utl::NoDataForModelException) << theta << " " << phi;
  // An infinite zenith is clamped for the maps (the result, with the zenith
  // as given, is not finite).
  EXPECT_FALSE(std::isfinite(model.NMuon(100, 0, INFINITY, 0, 1e19)));
  EXPECT_EQ(Access::HistogramNames(model)[0], "h80085");
}

// ---------------------------------------------------------------------------
// Interpolation between grid points

TEST(OndrelMuonProfile, ZenithBetweenTwoGridLinesInterpolatesWithTheirDistance)
{
  OndrelMuonProfile model = Model(GridFile());
  // φ = 90° maps to 3.92°: azimuth grid 0 and 5, u = 3.92/5.
  const double phi = 90 * degree;
  const double u = (OndrelMuonProfile::PhiMap(90) - 0) / 5;
  const double muons = model.NMuon(0, 0, 63 * degree, phi, 1e19);
  EXPECT_EQ(Access::Indices(model), (std::vector<unsigned int>{1, 2, 0, 5}));
  EXPECT_EQ(Access::HistogramNames(model), (std::vector<std::string>{"h62000", "h62005", "h64000", "h64005"}));
  const double t = 0.5;
  const double rho = (1 - t) * (1 - u) * GridValue(62, 0) + (1 - t) * u * GridValue(62, 5) + t * u * GridValue(64, 5) +
                     t * (1 - u) * GridValue(64, 0);
  EXPECT_NEAR(muons, Muons(rho, 63 * degree), 1e-12 * muons);
}

TEST(OndrelMuonProfile, ZenithWithinHalfAThousandthDegreeOfAGridLineUsesItAlone)
{
  OndrelMuonProfile model = Model(GridFile());
  const double theta = (62 + 0.0004) * degree;
  // φ = 86.08° maps onto the azimuth grid line 0.
  const double phi = (90 - 3.92) * degree;
  const double muons = model.NMuon(0, 0, theta, phi, 1e19);
  EXPECT_EQ(Access::Indices(model), (std::vector<unsigned int>{1, 1, 0, 0}));
  EXPECT_NEAR(muons, Muons(GridValue(62, 0), theta), 1e-12 * muons);
}

TEST(OndrelMuonProfile, AzimuthBetweenGridLinesInterpolatesOnTheMappedAzimuth)
{
  OndrelMuonProfile model = Model(GridFile());
  // φ = 0 maps to 86.08: grid 85 and 90, zenith on the grid line 70.
  const double muons = model.NMuon(0, 0, 70 * degree, 0, 1e19);
  const double u = (OndrelMuonProfile::PhiMap(0) - 85) / 5;
  EXPECT_NEAR(muons, Muons((1 - u) * GridValue(70, 85) + u * GridValue(70, 90), 70 * degree), 1e-12 * muons);
  // 270° and −90° are the same direction.
  EXPECT_NEAR(model.NMuon(0, 0, 70 * degree, 270 * degree, 1e19), model.NMuon(0, 0, 70 * degree, -90 * degree, 1e19),
              1e-12 * muons);
  // A wider azimuth is brought into one turn.
  EXPECT_NEAR(model.NMuon(300, 200, 70 * degree, (720 + 30) * degree, 1e19),
              model.NMuon(300, 200, 70 * degree, 30 * degree, 1e19), 1e-9 * muons);
}

// ---------------------------------------------------------------------------
// Inside the maps and beyond them

struct EdgeCase {
  const char* fWhat;
  double fR;
  double fZeta;  // rad
  bool fExtrapolated;
};

class OndrelMuonProfileEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(OndrelMuonProfileEdge, InterpolatesInsideTheSquareAndExtrapolatesAlongTheRayBeyondIt)
{
  const EdgeCase c = GetParam();
  // On a zenith and azimuth grid point, so that map 1 alone counts.
  const double theta = 62 * degree;
  const double phi = (90 - 3.92 - 45) * degree;
  OndrelMuonProfile model = Model(PlaneFile());
  const auto [x, y] = Station(c.fR, c.fZeta, theta, phi);
  const double muons = model.NMuon(x, y, theta, phi, 1e19);
  ASSERT_EQ(Access::HistogramNames(model)[0], "h62045");

  const double xPrime = c.fR * std::cos(c.fZeta);
  const double yPrime = c.fR * std::sin(c.fZeta);
  double density = Plane(xPrime, yPrime);
  if (c.fExtrapolated) {
    const double r1 = std::fabs(xPrime) >= 3950 ? std::fabs(3950 / std::cos(c.fZeta)) : 1e99;
    const double r2 = std::fabs(yPrime) >= 3950 ? std::fabs(3950 / std::sin(c.fZeta)) : 1e99;
    const double rMax = std::min(r1, r2);
    const double outer = std::log(Plane(rMax * std::cos(c.fZeta), rMax * std::sin(c.fZeta)));
    const double inner = std::log(Plane(0.9 * rMax * std::cos(c.fZeta), 0.9 * rMax * std::sin(c.fZeta)));
    const double slope = (outer - inner) / (std::sqrt(rMax) - std::sqrt(0.9 * rMax));
    density = std::exp(outer + slope * (std::sqrt(c.fR) - std::sqrt(rMax)));
  }
  EXPECT_NEAR(muons, Muons(density, theta), 1e-10 * muons) << c.fWhat;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OndrelMuonProfileEdge,
    ::testing::Values(EdgeCase{"core", 0, 0, false}, EdgeCase{"1 km along the field", 1000, utl::kPiOver2, false},
                      EdgeCase{"just inside on x'", 3949.999, 0, false},
                      EdgeCase{"just inside on -y'", 3949.999, -utl::kPiOver2, false},
                      EdgeCase{"just inside both axes", 3949.99 * std::sqrt(2), 0.25 * M_PI, false},
                      EdgeCase{"just beyond on x'", 3950.001, 0, true}, EdgeCase{"far along -x'", 7000, M_PI, true},
                      EdgeCase{"beyond on x' only, 30 deg", 5000, 30 * degree, true},
                      EdgeCase{"beyond on y' first, 60 deg", 5000, 60 * degree, true},
                      EdgeCase{"diagonal, both at once", 6000, 0.25 * M_PI, true}),
    [](const ::testing::TestParamInfo<EdgeCase>& testCase) { return "Case" + std::to_string(testCase.index); });

TEST(OndrelMuonProfileInterpolation, OnlyTheFirstXBinAvoidsTheUnderflow)
{
  // Three bins on [0, 3): centres 0.5, 1.5, 2.5; contents x + 10 y on the
  // regular cells, under/overflow hold 1000.
  rootio::Hist2D h("h", "", 3, 0, 3, 3, 0, 3);
  for (int ix = 0; ix <= 4; ++ix)
    for (int iy = 0; iy <= 4; ++iy) {
      const bool regular = ix >= 1 && ix <= 3 && iy >= 1 && iy <= 3;
      h.SetBinContent(ix, iy, regular ? h.GetXaxis()->GetBinCenter(ix) + 10 * h.GetYaxis()->GetBinCenter(iy) : 1000);
    }
  using OndrelMuonProfileNS::InterpolateHistrogram;
  EXPECT_DOUBLE_EQ(InterpolateHistrogram(h, 1.2, 1.7), 1.2 + 17);
  // x in the first bin below its centre: extrapolated from bins 1 and 2.
  EXPECT_DOUBLE_EQ(InterpolateHistrogram(h, 0.2, 1.5), 0.2 + 15);
  // x past the axis: between the last bin and the overflow column, as in
  // the upper half of the last bin.
  EXPECT_DOUBLE_EQ(InterpolateHistrogram(h, 3.2, 1.5), (1 - 0.7) * (2.5 + 15) + 0.7 * 1000);
  EXPECT_DOUBLE_EQ(InterpolateHistrogram(h, 2.8, 1.5), (1 - 0.3) * (2.5 + 15) + 0.3 * 1000);
  // y below the first centre mixes in the underflow row.
  const double zy = (0.2 - (-0.5)) / 1.0;
  EXPECT_DOUBLE_EQ(InterpolateHistrogram(h, 1.5, 0.2), (1 - zy) * 1000 + zy * (1.5 + 5));
}

TEST(OndrelMuonProfileInterpolation, NonPositiveDensityAtTheEdgeGivesZeroOrNotFinite)
{
  using OndrelMuonProfileNS::Extrapolate;
  rootio::Hist2D empty("h", "", 80, -4000, 4000, 80, -4000, 4000);
  EXPECT_FALSE(std::isfinite(Extrapolate(empty, 3950, 5000, 0)));
  // Zero at the edge, positive further in: the density falls to zero.
  rootio::Hist2D edge = empty;
  for (int ix = 0; ix <= 81; ++ix)
    for (int iy = 0; iy <= 81; ++iy)
      edge.SetBinContent(ix, iy, ix >= 80 ? 0 : 1);
  EXPECT_EQ(Extrapolate(edge, 3950, 5000, 0), 0);
}

// ---------------------------------------------------------------------------
// Energy, muon zenith, muon energy

TEST(OndrelMuonProfile, EnergyScalesAsAPowerLawAroundTheReferenceEnergy)
{
  OndrelMuonProfile model = Model(GridFile(), "60 80", "0.9", "2.5");
  const double theta = 70 * degree;
  const double atReference = model.NMuon(500, 0, theta, 0, 1e19);
  EXPECT_EQ(Access::NMuonScaleEnergy(model), 2.5);
  const double u = (OndrelMuonProfile::PhiMap(0) - 85) / 5;
  EXPECT_NEAR(atReference, 2.5 * Muons((1 - u) * GridValue(70, 85) + u * GridValue(70, 90), theta),
              1e-12 * atReference);
  const double tenfold = model.NMuon(500, 0, theta, 0, 1e20);
  EXPECT_NEAR(tenfold / atReference, std::pow(10, 0.9), 1e-12);
}

TEST(OndrelMuonProfile, MuonsCrossTheTankAtTheZenithAsGivenEvenWhenTheMapsAreClamped)
{
  OndrelMuonProfile model = Model(GridFile(), "60 70");
  const double muons = model.NMuon(0, 0, 75 * degree, 0, 1e19);
  const double u = (OndrelMuonProfile::PhiMap(0) - 85) / 5;
  const double rho = (1 - u) * GridValue(70, 85) + u * GridValue(70, 90);
  EXPECT_NEAR(muons, Muons(rho, 75 * degree), 1e-12 * muons);
}

TEST(OndrelMuonProfile, ThetaMuonReturnsItsZenithAndKeepsTheProfile)
{
  OndrelMuonProfile model = Model(GridFile());
  model.NMuon(0, 0, 70 * degree, 0, 1e19);
  for (const double theta : {0., 30 * degree, 70 * degree, 89 * degree, -1.})
    EXPECT_EQ(model.ThetaMuon(100, 200, theta, 1, 1e18), theta);
  EXPECT_EQ(Access::Theta(model), 70 * degree);
}

// The muon energy law at one point, evaluated by hand:
// th = 70: A = -19.2124 + 61.28164 - 58.65741 + 19.7098 = 3.12163,
// B = 3.65857 - 11.31662 + 9.66672 - 2.790850 = -0.782180; r = 1000:
// 10^(3.12163 - 3·0.78218) = 10^0.77509 = 5.9580 GeV.
TEST(OndrelMuonProfile, EnergyMuonFollowsTheLastProfileWithinItsRange)
{
  OndrelMuonProfile model = Model(GridFile());
  // After construction: the zenith θmin.
  const double atConstruction = model.EnergyMuon(0, 1000, 70 * degree, 0, 1e19);
  model.NMuon(0, 0, 60 * degree, 0, 1e19);
  EXPECT_EQ(model.EnergyMuon(0, 1000, 70 * degree, 0, 1e19), atConstruction);

  model.NMuon(0, 0, 70 * degree, 0, 1e19);
  // φ = 0: the point (0, 1000) lies 1000 m from the axis whatever the zenith.
  EXPECT_NEAR(model.EnergyMuon(0, 1000, 80 * degree, 2, 1e17), 5.9580e9, 0.0005e9);
  EXPECT_EQ(model.EnergyMuon(0, 1000, 80 * degree, 2, 1e17), model.EnergyMuon(0, 1000, 60 * degree, 0, 1e19));
  EXPECT_EQ(Access::Theta(model), 70 * degree);

  // 4000 m and beyond give the same energy.
  EXPECT_EQ(model.EnergyMuon(0, 4000, 0, 0, 0), model.EnergyMuon(0, 9000, 0, 0, 0));
  EXPECT_EQ(model.EnergyMuon(0, 4000, 0, 0, 0), model.EnergyMuon(-6000, 6000, 0, 0, 0));

  for (const double thetaDeg : {60., 66., 72., 80.}) {
    model.NMuon(0, 0, thetaDeg * degree, 0, 1e19);
    for (const double r : {0., 1e-3, 1., 50., 500., 2000., 4000., 1e5}) {
      const double e = model.EnergyMuon(r, 0, 0, 0, 0);
      EXPECT_GE(e, 1e9) << thetaDeg << " " << r;
      EXPECT_LE(e, 1e12) << thetaDeg << " " << r;
    }
  }
}

TEST(OndrelMuonProfile, EnergyMuonSquaresTheZenithAsAProductWhateverTheBuild)
{
  // Zeniths where the C library's pow(th, 2) differs from th·th in the last
  // bit and the energy shows it; an optimising build folds pow(th, 2) into
  // the product, an unoptimised one did not.
  OndrelMuonProfile model = Model(GridFile());
  for (const double zenith : {60.869, 62.172, 63.712, 64.234}) {
    model.NMuon(0, 0, zenith * degree, 0, 1e19);
    const double th = zenith * degree / degree;
    const double th3 = std::pow(th, 3);
    const double a = -19.2124 + 0.875452 * th - 0.0119709 * (th * th) + 5.7463e-05 * th3;
    const double b = 3.65857 - 0.161666 * th + 0.0019728 * (th * th) - 8.13659e-06 * th3;
    // The station (0, 1000) lies exactly 1000 m from the axis for φ = 0.
    EXPECT_EQ(model.EnergyMuon(0, 1000, 0, 0, 0), std::pow(10., a + b * std::log10(1000.)) * 1e9) << zenith;
  }
}

// ---------------------------------------------------------------------------
// The store of decoded maps

TEST(OndrelMuonProfile, DecodedMapsAreKeptWithinTheBudgetButTheCurrentOnesAlways)
{
  OndrelMuonProfile model = Model(GridFile());
  EXPECT_EQ(model.GetCachedHistograms(), 2u);  // h60085, h60090
  const double first = model.NMuon(100, 0, 63 * degree, 20 * degree, 1e19);
  model.NMuon(100, 0, 71 * degree, 200 * degree, 1e19);
  const std::size_t kept = model.GetCachedHistograms();
  EXPECT_EQ(kept, 2u + 4u + 4u);
  // The same shower again decodes nothing new and gives the same number.
  EXPECT_EQ(model.NMuon(100, 0, 63 * degree, 20 * degree, 1e19), first);
  EXPECT_EQ(model.GetCachedHistograms(), kept);

  model.SetCacheCapacity(0);
  EXPECT_EQ(model.GetCachedHistograms(), 4u);
  EXPECT_EQ(model.NMuon(100, 0, 63 * degree, 20 * degree, 1e19), first);
  EXPECT_EQ(model.GetCachedHistograms(), 4u);
  EXPECT_EQ(Access::HistogramNames(model).size(), 4u);
}

// ---------------------------------------------------------------------------
// The example density maps

TEST(OndrelMuonProfile, ExampleMapsGiveTheirStoredDensityAtABinCentre)
{
  const std::string config = ORVANE_SOURCE_DIR "/examples/OndrelMuonProfile.xml";
  OndrelMuonProfile model(utl::Reader(config, utl::Reader::eNONE).GetTopBranch());
  const auto file = rootio::File::Open(ORVANE_SOURCE_DIR "/examples/OndrelMuonDensity.root");
  // Zenith 70°, mapped azimuth 45°: one map alone; the station on the bin
  // centre (x', y') = (1000, -600) of the 200 m bins.
  const double theta = 70 * degree;
  const double phi = (90 - 3.92 - 45) * degree;
  const auto map = file->Get<rootio::Hist2D>("h70045");
  ASSERT_TRUE(map);
  const double stored = map->GetBinContent(map->FindBin(1000, -600));
  const double rPerp = std::hypot(1000., -600.);
  const auto [x, y] = Station(rPerp, std::atan2(-600., 1000.), theta, phi);
  const double muons = model.NMuon(x, y, theta, phi, 1e19);
  EXPECT_NEAR(muons, Muons(stored, theta), 1e-9 * muons);
  EXPECT_GT(muons, 0.1);
}

// ---------------------------------------------------------------------------
// Through the selector

TEST(OndrelMuonProfile, SelectorBuildsItUnderItsNameAndForwards)
{
  tls::MuonProfile selector(utl::Reader::FromString(Config(GridFile(), "62 76")).GetTopBranch());
  OndrelMuonProfile model = Model(GridFile(), "62 76");
  EXPECT_EQ(selector.GetModel(), tls::MuonProfile::eOndrel);
  EXPECT_EQ(selector.GetThetaMin(), model.GetThetaMin());
  EXPECT_EQ(selector.GetThetaMax(), model.GetThetaMax());
  EXPECT_EQ(selector.NMuon(300, -200, 65 * degree, 1, 3e19), model.NMuon(300, -200, 65 * degree, 1, 3e19));
  EXPECT_EQ(selector.ThetaMuon(300, -200, 65 * degree, 1, 3e19), model.ThetaMuon(300, -200, 65 * degree, 1, 3e19));
  EXPECT_EQ(selector.EnergyMuon(300, -200, 65 * degree, 1, 3e19), model.EnergyMuon(300, -200, 65 * degree, 1, 3e19));
}

}  // namespace
