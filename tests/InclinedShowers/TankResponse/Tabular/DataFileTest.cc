// SPDX-License-Identifier: BSD-3-Clause
// The tabular model's data file (DataFile.h): its entries and grid as read,
// and every malformed file rejected with a message naming the file, the entry
// and the problem, through the model built from it.

#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include "ModelFixtures.h"
#include "TankResponseAccess.h"

#include <common/TemporaryDirectory.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/Units.h>
#include <utl/XMLParseException.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <boost/lexical_cast.hpp>

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TabularTankResponseNS::fixture;
using TabularTankResponseNS::DataFile;
using TabularTankResponseNS::ReadDataFile;

TEST(TabularDataFile, ReadsTheEntriesInFileOrderOntoTheirCells)
{
  const std::vector<Entry> grid = SmallGrid();
  const std::string path = WriteData(grid);
  const DataFile file = ReadDataFile(path);
  EXPECT_EQ(file.fFileName, path);
  EXPECT_EQ(file.fDS, 1);
  EXPECT_EQ(file.fZenith.fN, 2u);
  EXPECT_EQ(file.fZenith.fLow, 0);
  EXPECT_EQ(file.fZenith.fSpan, 10 * utl::degree);
  EXPECT_EQ(file.fDistance.fN, 2u);
  EXPECT_EQ(file.fDistance.fLow, 1);
  EXPECT_EQ(file.fDistance.fSpan, 1);
  ASSERT_EQ(file.fEntries.size(), grid.size());
  const std::size_t cells[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  for (std::size_t e = 0; e < grid.size(); ++e) {
    const auto& entry = file.fEntries[e];
    EXPECT_EQ(entry.fX, grid[e].fXDeg * utl::degree) << e;
    EXPECT_EQ(entry.fY, grid[e].fY) << e;
    EXPECT_EQ(entry.fPDF, grid[e].fH) << e;
    EXPECT_EQ(entry.fIX, cells[e][0]) << e;
    EXPECT_EQ(entry.fIY, cells[e][1]) << e;
    // Line 1 is the root element, one entry a line after it.
    EXPECT_EQ(entry.fLocation.rfind(path + ":" + std::to_string(e + 2) + ":", 0), 0u) << entry.fLocation;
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
      {"NegativeBin", Data(negative), 2, 0.5, "non-negative, found -0.5"},
      {"EmptyHistogram", Data(empty), 2, 0.5, "no bins"},
      {"ZeroHistogram", Data(zeros), 2, 0.5, "no content"},
      {"ZeroBinWidth", Data(zeroWidth), 2, 0.5, "must be positive"},
      {"NaNZenith", Data(grid, "<node x=\"nan\" y=\"1\" ds=\"1\">1</node>"), 2, 0.5, "must be finite"},
      {"TextInHistogram", Data(grid, "<node x=\"5\" y=\"1\" ds=\"1\">1 two</node>"), 2, 0.5, "\"two\""},
  };
}

INSTANTIATE_TEST_SUITE_P(TabularTankResponse, RejectsAtConstruction, ::testing::ValuesIn(BadInputs()),
                         [](const auto& testCase) { return std::string(testCase.param.fName); });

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

// ---- data files found by fuzzing the data-file reader (fuzz/TabularTankResponseFuzzer.cc), minimised ----

struct MalformedFile {
  const char* fName;
  const char* fData;
  const char* fMessage;  // part of the exception's message
};

// Finite coordinates whose span overflows a double once put every node at a
// NaN grid index (undefined conversion, then a write outside the owner table).
const MalformedFile kMalformedFiles[] = {
    {"DistanceSpanOverflows",
     "<d><n x=\"60\" y=\"-1.7e308\" ds=\"1\">1</n><n x=\"60\" y=\"1.7e308\" ds=\"1\">1</n>"
     "<n x=\"70\" y=\"-1.7e308\" ds=\"1\">1</n><n x=\"70\" y=\"1.7e308\" ds=\"1\">1</n></d>",
     "span more than the range of a double"},
    // A smallest subnormal first bin before an empty one: the running sum,
    // scaled up to the Gaussian's value at its end, overflows, and 0·∞ put a
    // NaN into the table that CDF and PDF then answered with.
    {"TinyFirstBinBeforeAGap", "<d><n x=\"60\" y=\"2\" ds=\"1\">5e-324 0 1</n><n x=\"70\" y=\"2\" ds=\"1\">1</n></d>",
     "the table of 1 muons holds"},
};

void
PrintTo(const MalformedFile& c, std::ostream* os)
{
  *os << c.fName;
}

class TabularMalformedFile : public ::testing::TestWithParam<MalformedFile> {};

// Builds a model from `data`; the message of its configuration error, which
// must name the data file.
std::string
ErrorOf(const std::string& name, const std::string& data)
{
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "tabular_malformed_" + name + ".xml";
  std::ofstream(path) << data;
  const std::string config = "<TabularTankResponse><NMuons> 3 </NMuons><DataFile>" + path +
                             "</DataFile><PDFSmoothing> 1 </PDFSmoothing></TabularTankResponse>";
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  std::string message = "accepted";
  try {
    Access::Build(utl::Reader::FromString(config).GetTopBranch());
  } catch (const utl::InvalidConfigurationException& e) {
    message = e.what();
    EXPECT_NE(message.find(path), std::string::npos) << message;
  }
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  return message;
}

TEST_P(TabularMalformedFile, GivesAConfigurationErrorNamingTheProblem)
{
  const MalformedFile& c = GetParam();
  const std::string message = ErrorOf(c.fName, c.fData);
  EXPECT_NE(message.find(c.fMessage), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(FuzzFindings, TabularMalformedFile, ::testing::ValuesIn(kMalformedFiles),
                         [](const ::testing::TestParamInfo<MalformedFile>& testCase) { return testCase.param.fName; });

// Entries that never repeat a zenith or a distance span a grid of N² cells;
// checking them once allocated that grid (39 GB here) before finding the
// first empty cell.
TEST(TabularMalformedFile, EntriesOnADiagonalAreRejectedWithoutAllocatingTheirGrid)
{
  constexpr int kEntries = 70000;
  std::string data = "<d>";
  for (int i = 0; i < kEntries; ++i)
    data += "<n x=\"" + std::to_string(i) + "\" y=\"" + std::to_string(i) + "\" ds=\"1\">1</n>";
  data += "</d>";
  const std::string message = ErrorOf("Diagonal", data);
  EXPECT_NE(message.find("no entry for grid cell (0, 1) of the 70000 x 70000 grid"), std::string::npos) << message;
}

// The data file named in the configuration must be a regular file that is
// there; a FIFO would make the reader wait for a writer for ever.
TEST(TabularMalformedFile, MissingOrSpecialDataFileIsNamedWithWhatItIs)
{
  const orvane::test::TemporaryDirectory dir;
  const std::string fifo = (dir.GetPath() / "fifo.xml").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {(dir.GetPath() / "missing.xml").string(), ": No such file or directory"},
      {fifo, ": a FIFO, not a regular file"},
  };
  for (const auto& c : cases) {
    const std::string config = "<TabularTankResponse><NMuons> 3 </NMuons><DataFile>" + c.path +
                               "</DataFile><PDFSmoothing> 1 </PDFSmoothing></TabularTankResponse>";
    try {
      Access::Build(utl::Reader::FromString(config).GetTopBranch());
      ADD_FAILURE() << c.path << ": accepted";
    } catch (const utl::XMLParseException& error) {
      EXPECT_EQ(std::string(error.what()), "cannot read XML file " + c.path + c.message);
    }
  }
}

}  // namespace
