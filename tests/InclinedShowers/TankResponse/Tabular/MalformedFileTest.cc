// Data files found by fuzzing the data-file reader (fuzz/TabularTankResponseFuzzer.cc),
// minimised: each must give a configuration error that names the problem.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/TemporaryDirectory.h>

#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/XMLParseException.h>

#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace TabularTankResponseNS {

// The private constructor, so that every case builds its own model.
struct TankResponseAccess {
  static void Build(const utl::Branch& branch) { delete new TankResponse(branch); }
};

}  // namespace TabularTankResponseNS

namespace {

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
    TabularTankResponseNS::TankResponseAccess::Build(utl::Reader::FromString(config).GetTopBranch());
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
                         [](const ::testing::TestParamInfo<MalformedFile>& info) { return info.param.fName; });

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
      TabularTankResponseNS::TankResponseAccess::Build(utl::Reader::FromString(config).GetTopBranch());
      ADD_FAILURE() << c.path << ": accepted";
    } catch (const utl::XMLParseException& error) {
      EXPECT_EQ(std::string(error.what()), "cannot read XML file " + c.path + c.message);
    }
  }
}

}  // namespace
