// Data files found by fuzzing the data-file reader (fuzz/TabularTankResponseFuzzer.cc),
// minimised: each must give a configuration error that names the problem.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <common/TemporaryDirectory.h>

#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>

#include <gtest/gtest.h>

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

}  // namespace
