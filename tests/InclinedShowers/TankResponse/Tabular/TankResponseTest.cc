#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/TemporaryDirectory.h>

#include <reference/InclinedShowers/TankResponse/Tabular/PlainLevels.h>
#include "TankResponseAccess.h"

#include <tls/TankResponseFactory.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/Reader.h>
#include <utl/Units.h>
#include <utl/XMLParseException.h>

#include <gtest/gtest.h>
#include <omp.h>
#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using TabularTankResponseNS::TankResponse;
using Access = TabularTankResponseNS::TankResponseAccess;
using TabularTankResponseNS::PlainLevels;

struct Entry {
  double fXDeg;
  double fY;
  double fDS;
  std::vector<double> fH;
};

std::string
EntryXml(const Entry& e)
{
  std::ostringstream xml;
  xml.precision(17);
  xml << "  <node x=\"" << e.fXDeg << "\" y=\"" << e.fY << "\" ds=\"" << e.fDS << "\">";
  for (const double h : e.fH)
    xml << ' ' << h;
  xml << " </node>\n";
  return xml.str();
}

std::string
WriteFile(const std::string& name, const std::string& text)
{
  const ::testing::TestInfo* const info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite set-ups run outside any test.
  std::string test = info ? info->name() : ::testing::UnitTest::GetInstance()->current_test_suite()->name();
  std::replace(test.begin(), test.end(), '/', '_');
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "tabular_" + test + "_" + name;
  std::ofstream file(path);
  file << text;
  if (!file)
    throw std::runtime_error("cannot write " + path);
  return path;
}

std::string
WriteData(const std::vector<Entry>& entries)
{
  std::string xml = "<TabularData>\n";
  for (const Entry& e : entries)
    xml += EntryXml(e);
  return WriteFile("data.xml", xml + "</TabularData>\n");
}

utl::Branch
Config(const std::string& dataPath, const unsigned long nMuons, const double smoothing = 0.5)
{
  std::ostringstream xml;
  xml << "<TabularTankResponse><NMuons>" << nMuons << "</NMuons><DataFile>" << dataPath << "</DataFile><PDFSmoothing>"
      << smoothing << "</PDFSmoothing></TabularTankResponse>";
  return utl::Reader::FromString(xml.str()).GetTopBranch();
}

Access::Pointer
Build(const std::vector<Entry>& entries, const unsigned long nMuons, const double smoothing = 0.5)
{
  ::testing::internal::CaptureStdout();
  try {
    Access::Pointer model = Access::Build(Config(WriteData(entries), nMuons, smoothing));
    ::testing::internal::GetCapturedStdout();
    return model;
  } catch (...) {
    ::testing::internal::GetCapturedStdout();
    throw;
  }
}

double
Phi(const double x, const double mean, const double sigma)
{
  return 0.5 * std::erfc((x - mean) / (-std::sqrt(2.) * sigma));
}

// The 2 x 2 grid of hand-sized histograms: x = 0°, 10°; y = 1, 2.
std::vector<Entry>
SmallGrid()
{
  return {{0, 1, 1, {1, 1}}, {0, 2, 1, {1, 3}}, {10, 1, 1, {2, 1}}, {10, 2, 1, {1, 1, 1}}};
}

TEST(TabularTankResponse, BuildsTwoBinHistogramTablesAsComputedByHand)
{
  const auto model = Build(SmallGrid(), 2);
  // Histogram (1, 1), ds = 1: mean 1, variance (1/3 + 7/3)/2 − 1 = 1/3.
  const double sigma = std::sqrt(1. / 3);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[0][0], 1);
  EXPECT_DOUBLE_EQ(Access::Sigma(*model)[0][0], sigma);

  // One muon: both bins positive, the running sum (1, 2) reaches the last
  // element and is scaled to Φ(2.5) there; no Gaussian bin is left.
  const std::vector<double>& one = Access::Cdf(*model)[0][0][0];
  ASSERT_EQ(one.size(), 3u);
  const double c1 = Phi(2.5, 1, sigma);
  EXPECT_EQ(one[0], 0);
  EXPECT_DOUBLE_EQ(one[1], c1 / 2);

  // Two muons: density (1, 2, 1, 0); running sum 1, 3, 4 stops at the zero,
  // pos = 3, scaled to Φ at 3.5 for mean 2 and width √2·σ, Gaussian from 3.
  const std::vector<double>& two = Access::Cdf(*model)[0][0][1];
  ASSERT_EQ(two.size(), 5u);
  const double c2 = Phi(3.5, 2, std::sqrt(2.) * sigma);
  EXPECT_EQ(two[0], 0);
  EXPECT_DOUBLE_EQ(two[1], c2 / 4 * 1);
  EXPECT_DOUBLE_EQ(two[2], c2 / 4 * 3);
  EXPECT_DOUBLE_EQ(two[3], c2);
  EXPECT_EQ(two[4], 0);  // never used, left as the convolution made it

  // The three-bin cell at (10°, 2): levels of 4 and 7 elements.
  EXPECT_EQ(Access::Cdf(*model)[1][1][0].size(), 4u);
  EXPECT_EQ(Access::Cdf(*model)[1][1][1].size(), 7u);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[1][1], 1.5);
}

TEST(TabularTankResponse, HistogramWithZeroFirstBinIsGaussianAtEveryLevel)
{
  std::vector<Entry> grid = SmallGrid();
  grid[3].fH = {0, 2, 1};
  const auto model = Build(grid, 3);
  const double mean = Access::Mean(*model)[1][1];
  const double sigma = Access::Sigma(*model)[1][1];
  for (std::size_t m = 0; m < 3; ++m) {
    const std::vector<double>& v = Access::Cdf(*model)[1][1][m];
    for (std::size_t j = 0; j + 1 < v.size(); ++j)
      EXPECT_EQ(v[j], Phi((j + 0.5) * 1, (m + 1) * mean, std::sqrt(m + 1.) * sigma)) << "level " << m << " bin " << j;
  }
}

TEST(TabularTankResponse, GaussianTakesOverAfterTheLeadingPositiveRun)
{
  // Two positive bins, then zeros: level m has m + 2 leading
  // positive values, so its running sum ends at pos = m + 2.
  std::vector<Entry> grid = SmallGrid();
  grid[0].fH = {1, 2, 0, 0};
  grid[0].fDS = grid[1].fDS = grid[2].fDS = grid[3].fDS = 0.25;
  const auto model = Build(grid, 4);
  const double mean = Access::Mean(*model)[0][0];
  const double sigma = Access::Sigma(*model)[0][0];
  for (std::size_t m = 0; m < 4; ++m) {
    const std::vector<double>& v = Access::Cdf(*model)[0][0][m];
    const std::size_t pos = m + 2;
    const double gauss = Phi((pos + 0.5) * 0.25, (m + 1) * mean, std::sqrt(m + 1.) * sigma);
    EXPECT_DOUBLE_EQ(v[pos], gauss) << "level " << m;
    EXPECT_LT(v[pos - 1], gauss) << "level " << m;
    EXPECT_GT(v[pos - 1], 0) << "level " << m;
    for (std::size_t j = pos; j + 1 < v.size(); ++j)
      EXPECT_EQ(v[j], Phi((j + 0.5) * 0.25, (m + 1) * mean, std::sqrt(m + 1.) * sigma));
  }
}

TEST(TabularTankResponse, SingleDistanceFileSpansOneToTenMetres)
{
  const auto model = Build({{60, 2.5, 0.5, {1, 2, 1}}, {70, 2.5, 0.5, {1, 1}}, {80, 2.5, 0.5, {2, 1}}}, 2);
  EXPECT_EQ(Access::NY(*model), 1u);
  EXPECT_EQ(Access::NX(*model), 3u);
  EXPECT_EQ(Access::Y(*model), 0);
  EXPECT_EQ(Access::DY(*model), 1);
  EXPECT_DOUBLE_EQ(model->GetRadiusMin(), 1);
  EXPECT_DOUBLE_EQ(model->GetRadiusMax(), 10);
  EXPECT_DOUBLE_EQ(model->GetThetaMin(), 60 * utl::degree);
  EXPECT_DOUBLE_EQ(model->GetThetaMax(), 80 * utl::degree);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[1][0], 0.5);
  for (const double r : {0.5, 3., 300., 1e4})
    EXPECT_EQ(model->CDF(0.6, 70 * utl::degree, r, 2), model->CDF(0.6, 70 * utl::degree, 5, 2));
}

TEST(TabularTankResponse, CountsAGridListedByZenithThenDistance)
{
  std::vector<Entry> grid;
  for (int ix = 0; ix < 3; ++ix)
    for (int iy = 0; iy < 4; ++iy)
      grid.push_back({60 + 10. * ix, 1 + 0.5 * iy, 0.5, std::vector<double>(1 + ix + iy, 1.)});
  const auto model = Build(grid, 1);
  ASSERT_EQ(Access::NX(*model), 3u);
  ASSERT_EQ(Access::NY(*model), 4u);
  for (std::size_t ix = 0; ix < 3; ++ix)
    for (std::size_t iy = 0; iy < 4; ++iy)
      EXPECT_EQ(Access::Cdf(*model)[ix][iy][0].size(), ix + iy + 2) << ix << ", " << iy;
  EXPECT_DOUBLE_EQ(model->GetRadiusMax(), std::pow(10., 2.5));
}

TEST(TabularTankResponse, LastBinWidthIsUsedForAllEntriesWithAWarning)
{
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  std::vector<Entry> grid = SmallGrid();
  grid[0].fDS = 0.1;
  grid[3].fDS = 2;
  const auto model = Build(grid, 1);
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  EXPECT_EQ(Access::DS(*model), 2);
  EXPECT_DOUBLE_EQ(Access::Mean(*model)[0][0], 2);  // histogram (1, 1) in bins of 2 VEM
  EXPECT_NE(log.str().find("different bin widths"), std::string::npos) << log.str();
}

TEST(TabularTankResponse, PrintsOneDotPerEntryWhileConvolving)
{
  ::testing::internal::CaptureStdout();
  const auto model = Access::Build(Config(WriteData(SmallGrid()), 2));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "TabularTankResponse convolving....\n");
}

TEST(TabularTankResponse, ResolvesTheDataFileRelativeToTheConfiguration)
{
  WriteData(SmallGrid());
  const std::string config = WriteFile("config.xml",
                                       "<TabularTankResponse><NMuons>1</NMuons>"
                                       "<DataFile>tabular_ResolvesTheDataFileRelativeToTheConfiguration_data.xml"
                                       "</DataFile><PDFSmoothing>1</PDFSmoothing></TabularTankResponse>");
  ::testing::internal::CaptureStdout();
  const auto model = Access::Build(utl::Reader(config).GetTopBranch());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Access::NX(*model), 2u);
}

// ---- rejected input ----

struct BadInput {
  const char* fName;
  std::string fData;  // the data file's content
  unsigned long fNMuons;
  double fSmoothing;
  const char* fMessagePart;
};

std::string
Data(const std::vector<Entry>& entries, const std::string& extra = "")
{
  std::string xml = "<TabularData>\n";
  for (const Entry& e : entries)
    xml += EntryXml(e);
  return xml + extra + "</TabularData>\n";
}

void
PrintTo(const BadInput& input, std::ostream* os)
{
  *os << input.fName;
}

class RejectsAtConstruction : public ::testing::TestWithParam<BadInput> {};

TEST_P(RejectsAtConstruction, WithAMessageNamingTheProblem)
{
  const BadInput& input = GetParam();
  const std::string path = WriteFile("data.xml", input.fData);
  // Every rejection comes before the tables are built, and before any output.
  try {
    Access::Build(Config(path, input.fNMuons, input.fSmoothing));
    FAIL() << "no exception";
  } catch (const utl::InvalidConfigurationException& error) {
    EXPECT_NE(std::string(error.what()).find(input.fMessagePart), std::string::npos) << error.what();
  }
}

std::vector<BadInput>
BadInputs()
{
  const std::vector<Entry> grid = SmallGrid();
  std::vector<Entry> duplicate = grid;
  duplicate.push_back(grid[1]);
  std::vector<Entry> gap = {{0, 1, 1, {1}}, {0, 2, 1, {1}}, {10, 1, 1, {1}}, {10, 2, 1, {1}}, {20, 1, 1, {1}}};
  // 0, 20, 10: the 10 does not widen the range, so only two zenith nodes are
  // counted and 10° rounds onto the 20° node.
  std::vector<Entry> unordered = {{0, 1, 1, {1}}, {20, 1, 1, {1}}, {10, 1, 1, {1}}};
  std::vector<Entry> negative = grid;
  negative[2].fH = {1, -0.5, 1};
  std::vector<Entry> empty = grid;
  empty[1].fH = {};
  std::vector<Entry> zeros = grid;
  zeros[1].fH = {0, 0};
  std::vector<Entry> zeroWidth = grid;
  zeroWidth[2].fDS = 0;
  return {
      {"NoEntries", "<TabularData/>", 2, 0.5, "no entries"},
      {"SingleZenith", Data({{30, 1, 1, {1}}, {30, 2, 1, {1}}}), 2, 0.5, "at least two zenith values"},
      {"DuplicateCell", Data(duplicate), 2, 0.5, "second entry for grid cell (0, 1)"},
      {"UnreachedCell", Data(gap), 2, 0.5, "no entry for grid cell (2, 1)"},
      {"UnorderedZenith", Data(unordered), 2, 0.5, "second entry for grid cell (1, 0)"},
      {"ZeroMuons", Data(grid), 0, 0.5, "NMuons must be at least 1"},
      {"ZeroSmoothing", Data(grid), 2, 0, "PDFSmoothing"},
      {"NegativeBin", Data(negative), 2, 0.5, "non-negative, found -0.5"},
      {"EmptyHistogram", Data(empty), 2, 0.5, "no bins"},
      {"ZeroHistogram", Data(zeros), 2, 0.5, "no content"},
      {"ZeroBinWidth", Data(zeroWidth), 2, 0.5, "must be positive"},
      {"NaNZenith", Data(grid, "<node x=\"nan\" y=\"1\" ds=\"1\">1</node>"), 2, 0.5, "must be finite"},
      {"TextInHistogram", Data(grid, "<node x=\"5\" y=\"1\" ds=\"1\">1 two</node>"), 2, 0.5, "\"two\""},
  };
}

INSTANTIATE_TEST_SUITE_P(TabularTankResponse, RejectsAtConstruction, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.fName); });

TEST(TabularTankResponse, ErrorsNameTheFileAndTheEntryLine)
{
  std::vector<Entry> grid = SmallGrid();
  grid.push_back(grid[2]);  // line 6 of the file repeats line 4
  const std::string path = WriteData(grid);
  ::testing::internal::CaptureStdout();
  try {
    Access::Build(Config(path, 1));
    FAIL() << "no exception";
  } catch (const utl::InvalidConfigurationException& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(path + ":6:"), std::string::npos) << what;
    EXPECT_NE(what.find(path + ":4:"), std::string::npos) << what;
  }
  ::testing::internal::GetCapturedStdout();
}

TEST(TabularTankResponse, MissingOrNonNumericAttributeIsABadLexicalCastNamingIt)
{
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<node y=\"1\" ds=\"1\">1</node>", "attribute \"x\" is missing"},
      {"<node x=\"0\" y=\"1 m\" ds=\"1\">1</node>", "attribute y=\"1 m\" is not a number"},
      {"<node x=\"0\" y=\"1\" ds=\"\">1</node>", "attribute ds=\"\" is not a number"},
  };
  for (const auto& [node, message] : cases) {
    const std::string path = WriteFile("attribute.xml", "<TabularData>" + node + "</TabularData>");
    try {
      Access::Build(Config(path, 1));
      FAIL() << "no exception for " << node;
    } catch (const boost::bad_lexical_cast& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(path + ":1:"), std::string::npos) << error.what();
    }
  }
}

TEST(TabularTankResponse, MissingDataFileOrChildPassesTheTreeErrorOn)
{
  EXPECT_THROW(Access::Build(Config("/nonexistent/tabular.xml", 1)), utl::XMLParseException);
  const utl::Branch noSmoothing =
      utl::Reader::FromString("<TabularTankResponse><NMuons>1</NMuons><DataFile>x</DataFile></TabularTankResponse>")
          .GetTopBranch();
  EXPECT_THROW(Access::Build(noSmoothing), utl::InvalidConfigurationException);
}

// ---- evaluation ----

class SmallGridModel : public ::testing::Test {
 protected:
  // A set-up that throws would make gtest skip the tests; failing each test
  // instead keeps a broken fixture from passing as "skipped".
  static void SetUpTestSuite()
  {
    try {
      fgModel = Build(SmallGrid(), 2).release();
    } catch (const std::exception& e) {
      fgSetUpError = e.what();
    }
  }
  void SetUp() override { ASSERT_NE(fgModel, nullptr) << "fixture set-up failed: " << fgSetUpError; }
  static void TearDownTestSuite() { Access::Destroy(fgModel); }

  static double Cell(const std::size_t ix, const std::size_t iy, const double s, const unsigned long n)
  {
    const double m = n * Access::Mean(*fgModel)[ix][iy];
    const double sd = std::sqrt(double(n)) * Access::Sigma(*fgModel)[ix][iy];
    return Access::EvaluateCdf(*fgModel, Access::Cdf(*fgModel)[ix][iy][n - 1], s, m, sd);
  }

  static TankResponse* fgModel;
  static std::string fgSetUpError;
  static constexpr double kX0 = 0;
  static constexpr double kX1 = 10 * utl::degree;
  static constexpr double kR0 = 10;
  static constexpr double kR1 = 100;
};

TankResponse* SmallGridModel::fgModel = nullptr;
std::string SmallGridModel::fgSetUpError;

TEST_F(SmallGridModel, AtGridNodesEqualsTheCellValues)
{
  const TankResponse& t = *fgModel;
  const struct {
    double fTheta, fR;
    std::size_t fIX, fIY;
  } nodes[] = {{kX0, kR0, 0, 0}, {kX0, kR1, 0, 1}, {kX1, kR0, 1, 0}, {kX1, kR1, 1, 1}};
  for (const auto& node : nodes)
    for (const unsigned long n : {1UL, 2UL}) {
      EXPECT_DOUBLE_EQ(t.Mean(node.fTheta, node.fR, n), n * Access::Mean(t)[node.fIX][node.fIY]);
      EXPECT_DOUBLE_EQ(t.StDev(node.fTheta, node.fR, n), std::sqrt(n) * Access::Sigma(t)[node.fIX][node.fIY]);
      for (const double s : {0.3, 0.9, 1.7, 2.2, 3.1})
        EXPECT_NEAR(t.CDF(s, node.fTheta, node.fR, n), Cell(node.fIX, node.fIY, s, n), 1e-14)
            << node.fIX << node.fIY << " n=" << n << " s=" << s;
    }
  // Inside the (1, 1) table for one muon: 0.4 of the way from v[0] = 0 to v[1].
  EXPECT_DOUBLE_EQ(t.CDF(0.4, kX0, kR0, 1), 0.4 * Phi(2.5, 1, std::sqrt(1. / 3)) / 2);
}

TEST_F(SmallGridModel, InterpolatesBilinearlyAtMatchedStandardisedSignal)
{
  const TankResponse& t = *fgModel;
  const double theta = 2.5 * utl::degree;            // zx = 0.25
  const double r = std::pow(10., 1.5);               // zy = 0.5
  const double w[4] = {0.375, 0.375, 0.125, 0.125};  // 00, 01, 10, 11
  const auto& mean = Access::Mean(t);
  const auto& sigma = Access::Sigma(t);
  const double m1 = w[0] * mean[0][0] + w[1] * mean[0][1] + w[2] * mean[1][0] + w[3] * mean[1][1];
  const double s1 = w[0] * sigma[0][0] + w[1] * sigma[0][1] + w[2] * sigma[1][0] + w[3] * sigma[1][1];
  EXPECT_NEAR(t.Mean(theta, r, 2), 2 * m1, 1e-14);
  EXPECT_NEAR(t.StDev(theta, r, 2), std::sqrt(2.) * s1, 1e-14);
  const double signal = 2.3;
  const double z = (signal - 2 * m1) / (std::sqrt(2.) * s1);
  double expected = 0;
  const std::size_t cells[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (int c = 0; c < 4; ++c) {
    const auto [ix, iy] = cells[c];
    expected += w[c] * Cell(ix, iy, 2 * mean[ix][iy] + z * std::sqrt(2.) * sigma[ix][iy], 2);
  }
  EXPECT_NEAR(t.CDF(signal, theta, r, 2), expected, 1e-14);
  // Not the same as reading every corner at the signal itself.
  double unmatched = 0;
  for (int c = 0; c < 4; ++c)
    unmatched += w[c] * Cell(cells[c][0], cells[c][1], signal, 2);
  EXPECT_GT(std::abs(expected - unmatched), 1e-3);
}

TEST_F(SmallGridModel, ClampsZenithAndDistanceToTheGridEdge)
{
  const TankResponse& t = *fgModel;
  const double inside = 5 * utl::degree;
  const struct {
    double fTheta, fR, fEdgeTheta, fEdgeR;
  } cases[] = {
      {-0.2, 30, kX0, 30},      {1.2, 30, kX1, 30},         {inside, 2, inside, kR0},
      {inside, 0, inside, kR0}, {inside, 5e3, inside, kR1}, {-1, 1e9, kX0, kR1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.Mean(c.fTheta, c.fR, 2), t.Mean(c.fEdgeTheta, c.fEdgeR, 2)) << c.fTheta << " " << c.fR;
    EXPECT_EQ(t.StDev(c.fTheta, c.fR, 2), t.StDev(c.fEdgeTheta, c.fEdgeR, 2));
    EXPECT_EQ(t.CDF(1.8, c.fTheta, c.fR, 2), t.CDF(1.8, c.fEdgeTheta, c.fEdgeR, 2));
  }
}

TEST_F(SmallGridModel, NaNZenithOrNegativeDistanceGivesNaN)
{
  const TankResponse& t = *fgModel;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(t.CDF(1, nan, 30, 1)));
  EXPECT_TRUE(std::isnan(t.CDF(1, 0.05, -30, 2)));
  EXPECT_TRUE(std::isnan(t.Mean(0.05, -30, 2)));
  EXPECT_TRUE(std::isnan(t.PDF(1, nan, 30, 1)));
  EXPECT_TRUE(std::isnan(t.CDF(nan, 0.05, 30, 1)));
}

TEST_F(SmallGridModel, ZeroMuonsGiveNoSignal)
{
  const TankResponse& t = *fgModel;
  const double h = 0.5;  // PDFSmoothing 0.5 bins of 1 VEM
  EXPECT_EQ(t.CDF(1e-9, 0.05, 30, 0), 1);
  EXPECT_EQ(t.CDF(0, 0.05, 30, 0), 0);
  EXPECT_EQ(t.CDF(-1, 0.05, 30, 0), 0);
  for (const double s : {-0.3, 0., 0.2, 0.5})
    EXPECT_DOUBLE_EQ(t.PDF(s, 0.05, 30, 0), 1 / (s + h)) << s;
  EXPECT_EQ(t.PDF(0.6, 0.05, 30, 0), 0);
}

TEST_F(SmallGridModel, DensityIsTheCentredDifferenceCutAtZero)
{
  const TankResponse& t = *fgModel;
  const double h = 0.5;
  for (const double s : {0.2, 1.3, 2.6}) {
    const double lo = std::max(s - h, 0.);
    EXPECT_DOUBLE_EQ(t.PDF(s, 0.05, 30, 2), (t.CDF(s + h, 0.05, 30, 2) - t.CDF(lo, 0.05, 30, 2)) / (s + h - lo));
  }
}

TEST_F(SmallGridModel, BeyondNMuonsTheSignalIsGaussian)
{
  const TankResponse& t = *fgModel;
  const double theta = 0.07;
  const double r = 40;
  const double mean = t.Mean(theta, r, 3);
  const double sigma = t.StDev(theta, r, 3);
  for (const double s : {1., 3., 4.5}) {
    EXPECT_DOUBLE_EQ(t.CDF(s, theta, r, 3), utl::NormalCDF(s, mean, sigma));
    EXPECT_DOUBLE_EQ(t.PDF(s, theta, r, 3), utl::NormalPDF(s, mean, sigma));
  }
  // n = NMuons still reads the table, which differs from its Gaussian.
  EXPECT_GT(std::abs(t.CDF(1.5, kX0, kR0, 2) - utl::NormalCDF(1.5, t.Mean(kX0, kR0, 2), t.StDev(kX0, kR0, 2))), 1e-3);
  EXPECT_DOUBLE_EQ(t.CDF(1.5, kX0, kR0, 2), Cell(0, 0, 1.5, 2));
}

TEST_F(SmallGridModel, CornerBeyondItsTableUsesItsGaussian)
{
  const TankResponse& t = *fgModel;
  // Cell (0, 0), one muon: two bins, so signals from 1 VEM on are Gaussian.
  const double mean = Access::Mean(t)[0][0];
  const double sigma = Access::Sigma(t)[0][0];
  EXPECT_EQ(t.CDF(1.0, kX0, kR0, 1), utl::NormalCDF(1.0, mean, sigma));
  EXPECT_EQ(t.CDF(2.5, kX0, kR0, 1), utl::NormalCDF(2.5, mean, sigma));
  // Cell (1, 1) has three bins and still interpolates its table at 1.5.
  const std::vector<double>& v = Access::Cdf(t)[1][1][0];
  EXPECT_DOUBLE_EQ(t.CDF(1.5, kX1, kR1, 1), 0.5 * v[1] + 0.5 * v[2]);
  EXPECT_NE(t.CDF(1.5, kX1, kR1, 1), utl::NormalCDF(1.5, Access::Mean(t)[1][1], Access::Sigma(t)[1][1]));
}

TEST_F(SmallGridModel, OneCornerBeyondItsTableWhileTheOtherInterpolates)
{
  const TankResponse& t = *fgModel;
  // At 10° between 10 m and 100 m: corners (1, 0) with two bins and (1, 1)
  // with three, half and half. At 1.5 VEM the matched signal of (1, 0) lies
  // beyond its table (≥ 1 VEM), that of (1, 1) inside its own (< 2 VEM).
  const double m10 = Access::Mean(t)[1][0], s10 = Access::Sigma(t)[1][0];
  const double m11 = Access::Mean(t)[1][1], s11 = Access::Sigma(t)[1][1];
  const double z = (1.5 - 0.5 * (m10 + m11)) / (0.5 * (s10 + s11));
  const double x10 = m10 + z * s10;
  const double x11 = m11 + z * s11;
  ASSERT_GE(x10, 1);
  ASSERT_LT(x11, 2);
  const std::vector<double>& v = Access::Cdf(t)[1][1][0];
  const double f = x11 - 1;
  const double expected = 0.5 * utl::NormalCDF(x10, m10, s10) + 0.5 * ((1 - f) * v[1] + f * v[2]);
  EXPECT_NEAR(t.CDF(1.5, kX1, std::pow(10., 1.5), 1), expected, 1e-14);
}

TEST_F(SmallGridModel, EvaluatesConcurrentlyWithTheSameResults)
{
  const TankResponse& t = *fgModel;
  std::vector<double> expected;
  for (int i = 0; i < 200; ++i)
    expected.push_back(t.PoissonConvolvedPDF(0.02 * i, 0.001 * i, 10 + i, 1.3));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (int i = 0; i < 200; ++i)
        mismatches[k] += t.PoissonConvolvedPDF(0.02 * i, 0.001 * i, 10 + i, 1.3) != expected[i];
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const int m : mismatches)
    EXPECT_EQ(m, 0);
}

// ---- the tables against the formulas, and their thread-count independence ----

// Histograms of a realistic shape, different at every node.
std::vector<Entry>
ShapedGrid(const int nx, const int ny, const std::size_t bins)
{
  std::vector<Entry> grid;
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy) {
      std::vector<double> h(bins + ix);
      for (std::size_t i = 0; i < h.size(); ++i) {
        const double s = (i + 0.5) / (bins / 4.);
        h[i] = 1000 * std::pow(s, 1 + 0.3 * iy) * std::exp(-s * (1 + 0.2 * ix)) + (i % 7 == 3 ? 0 : 1e-3);
      }
      grid.push_back({60 + 4. * ix, 2 + 0.25 * iy, 0.05, h});
    }
  return grid;
}

bool
SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(TabularTankResponse, TablesEqualThePlainConvolutionBitForBit)
{
  std::vector<Entry> grid = ShapedGrid(3, 2, 40);
  // A narrow peak with zeros on both sides: its tables are Gaussian from
  // the first bin and reach far into the upper tail where the CDF is 1.
  grid[0].fH.assign(40, 0.);
  grid[0].fH[1] = 1;
  grid[0].fH[2] = 3;
  grid[0].fH[3] = 1;
  grid[1].fH[0] = 0;
  const std::size_t nMuons = 12;
  const auto model = Build(grid, nMuons);
  for (std::size_t e = 0; e < grid.size(); ++e) {
    const std::size_t ix = e / 2, iy = e % 2;
    double mean = 0, sigma = 0;
    const auto plain = PlainLevels(grid[e].fH, 0.05, nMuons, mean, sigma);
    EXPECT_EQ(Access::Mean(*model)[ix][iy], mean);
    EXPECT_EQ(Access::Sigma(*model)[ix][iy], sigma);
    for (std::size_t m = 0; m < nMuons; ++m)
      EXPECT_TRUE(SameBits(Access::Cdf(*model)[ix][iy][m], plain[m])) << "node " << e << " level " << m;
  }
}

// Large counts whose many-muon sums still fit the double range, with a few
// tiny leading bins: the tables are the plain sums, whose low tail reaches
// far below the normal range of the histogram scaled to unit sum.
class LargeCountsInRange : public ::testing::TestWithParam<double> {};

TEST_P(LargeCountsInRange, GiveThePlainTablesBitForBit)
{
  const double total = GetParam();
  const std::size_t nMuons = 30;
  ASSERT_LT(std::log2(total) * nMuons, 1024);
  std::vector<Entry> grid;
  for (int ix = 0; ix < 2; ++ix) {
    std::vector<double> h(30, total / 27);
    h[0] = h[1] = h[2] = 1e-3 * (1 + ix);
    grid.push_back({10. * ix, 1, 0.05, h});
  }
  const auto model = Build(grid, nMuons);
  for (std::size_t ix = 0; ix < 2; ++ix) {
    double mean = 0, sigma = 0;
    const auto plain = PlainLevels(grid[ix].fH, 0.05, nMuons, mean, sigma);
    EXPECT_EQ(Access::Mean(*model)[ix][0], mean);
    EXPECT_EQ(Access::Sigma(*model)[ix][0], sigma);
    for (std::size_t m = 0; m < nMuons; ++m)
      EXPECT_TRUE(SameBits(Access::Cdf(*model)[ix][0][m], plain[m])) << "node " << ix << " level " << m;
  }
}

// 1e10^30 ≈ 2^997, 1.8e10^30 ≈ 2^1022: just below the largest double.
INSTANTIATE_TEST_SUITE_P(TabularTankResponse, LargeCountsInRange, ::testing::Values(1e10, 1.8e10));

TEST(TabularTankResponse, SignalDividingOntoTheLastNodeInterpolatesIt)
{
  // Nine bins of 0.1 VEM: the two-muon table ends at 18·0.1 VEM, its last
  // interpolation node (17) at 17·0.1 = 1.7000000000000002 VEM. A signal of
  // 1.7 VEM lies below that, and 1.7/0.1 gives exactly 17: the table's value
  // there, not the Gaussian.
  const std::vector<double> h = {1, 2, 4, 6, 5, 3, 2, 1, 1};
  const auto model = Build({{0, 1, 0.1, h}, {10, 1, 0.1, h}}, 2);
  const std::vector<double>& v = Access::Cdf(*model)[0][0][1];
  ASSERT_EQ(v.size(), 19u);
  ASSERT_LT(1.7, 17 * 0.1);
  ASSERT_EQ(1.7 / 0.1, 17);
  const double mean = 2 * Access::Mean(*model)[0][0];
  const double sigma = std::sqrt(2.) * Access::Sigma(*model)[0][0];
  const double value = Access::EvaluateCdf(*model, v, 1.7, mean, sigma);
  EXPECT_EQ(value, v[17]);
  EXPECT_NE(value, utl::NormalCDF(1.7, mean, sigma));
  EXPECT_EQ(Access::EvaluateCdf(*model, v, 17 * 0.1, mean, sigma), utl::NormalCDF(17 * 0.1, mean, sigma));
}

TEST(TabularTankResponse, TablesDoNotDependOnTheThreadCount)
{
  // 7 x 2 = 14 entries: blocks of 14, 5 and 2 entries for 1, 3 and 8 threads.
  const std::vector<Entry> grid = ShapedGrid(7, 2, 30);
  const int saved = omp_get_max_threads();
  std::vector<Access::Pointer> models;
  for (const int threads : {1, 3, 8}) {
    omp_set_num_threads(threads);
    models.push_back(Build(grid, 10));
  }
  omp_set_num_threads(saved);
  const TankResponse& reference = *models.front();
  for (std::size_t k = 1; k < models.size(); ++k) {
    const TankResponse& other = *models[k];
    for (std::size_t ix = 0; ix < 7; ++ix)
      for (std::size_t iy = 0; iy < 2; ++iy) {
        EXPECT_EQ(std::memcmp(&Access::Mean(reference)[ix][iy], &Access::Mean(other)[ix][iy], sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&Access::Sigma(reference)[ix][iy], &Access::Sigma(other)[ix][iy], sizeof(double)), 0);
        for (std::size_t m = 0; m < 10; ++m)
          EXPECT_TRUE(SameBits(Access::Cdf(reference)[ix][iy][m], Access::Cdf(other)[ix][iy][m]))
              << ix << " " << iy << " " << m;
      }
  }
}

// Histogram totals of 2^bits whose 40th power leaves the double range: far
// beyond it (1e40), and just beyond, where only building the plain sums
// finds the overflow. The distribution must not care about the
// normalisation.
class HugeCounts : public ::testing::TestWithParam<double> {};

TEST_P(HugeCounts, DoNotOverflowTheManyMuonTables)
{
  std::vector<Entry> unit = ShapedGrid(2, 1, 20);
  std::vector<Entry> huge = unit;
  for (Entry& e : huge) {
    double sum = 0;
    for (const double h : e.fH)
      sum += h;
    for (double& h : e.fH)
      h *= std::exp2(GetParam()) / sum;
  }
  const auto a = Build(unit, 40);
  const auto b = Build(huge, 40);
  for (const unsigned long n : {1UL, 10UL, 40UL})
    for (const double s : {0.3, 1.0, 3.0}) {
      const double expected = a->CDF(s * n, 62 * utl::degree, 100, n);
      const double actual = b->CDF(s * n, 62 * utl::degree, 100, n);
      ASSERT_TRUE(std::isfinite(actual)) << n << " " << s;
      EXPECT_NEAR(actual, expected, 1e-12 * std::max(1., expected)) << n << " " << s;
    }
  // The single-muon vector's unread last element is what the unscaled sums
  // leave there (here the running sum of the histogram), not a scaled one.
  double mean = 0, sigma = 0;
  EXPECT_EQ(Access::Cdf(*b)[0][0][0].back(), PlainLevels(huge[0].fH, 0.05, 1, mean, sigma)[0].back());
}

INSTANTIATE_TEST_SUITE_P(TabularTankResponse, HugeCounts, ::testing::Values(133., 25.75));

TEST(TabularTankResponse, TinyCountsKeepTheirManyMuonTables)
{
  // (1e-11)^30 is below the double range: without scaling, the many-muon
  // densities would vanish and leave only the Gaussian.
  std::vector<Entry> unit = ShapedGrid(2, 1, 20);
  std::vector<Entry> tiny = unit;
  for (Entry& e : tiny)
    for (double& h : e.fH)
      h *= 1e-15;
  const auto a = Build(unit, 30);
  const auto b = Build(tiny, 30);
  for (const unsigned long n : {1UL, 10UL, 30UL})
    for (const double s : {0.3, 1.0, 3.0}) {
      const double expected = a->CDF(s * n, 62 * utl::degree, 100, n);
      EXPECT_NEAR(b->CDF(s * n, 62 * utl::degree, 100, n), expected, 1e-12 * std::max(1., expected)) << n << " " << s;
    }
  double mean = 0, sigma = 0;
  EXPECT_EQ(Access::Cdf(*b)[1][0][0].back(), PlainLevels(tiny[1].fH, 0.05, 1, mean, sigma)[0].back());
}

TEST(TabularTankResponse, PoissonFoldsOfTheTablesAddUpToOne)
{
  const auto model = Build(ShapedGrid(2, 2, 25), 30);
  for (const double mu : {0.7, 4.2, 12.})
    for (const double s : {0.5, 3., 10.})
      EXPECT_NEAR(model->PoissonConvolvedCDF(s, 61 * utl::degree, 150, mu, false) +
                      model->PoissonConvolvedCDF(s, 61 * utl::degree, 150, mu, true),
                  1, 1e-9)
          << mu << " " << s;
}

TEST(TabularTankResponse, FactoryHandsOutTheOneTabularModel)
{
  const std::string path = WriteData(SmallGrid());
  ::testing::internal::CaptureStdout();
  tls::VTankResponse& first = tls::TankResponseFactory::GetInstance().GetTankResponse(Config(path, 2));
  tls::VTankResponse& second = tls::TankResponseFactory::GetInstance().GetTankResponse(Config(path, 5));
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(&first, &TankResponse::GetInstance(Config(path, 7)));
  EXPECT_NE(dynamic_cast<TankResponse*>(&first), nullptr);
  EXPECT_EQ(output, "TabularTankResponse convolving....\n");  // built once
  EXPECT_DOUBLE_EQ(first.GetThetaMax(), 10 * utl::degree);
}

}  // namespace
