// Data files found by fuzzing the data-file reader (fuzz/TabularTankResponseFuzzer.cc),
// minimised: each must give a configuration error that names the problem.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>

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

TEST_P(TabularMalformedFile, GivesAConfigurationErrorNamingTheProblem)
{
  const MalformedFile& c = GetParam();
  const std::string path = ::testing::TempDir() + "/tabular_malformed_" + c.fName + ".xml";
  std::ofstream(path) << c.fData;
  const std::string config = "<TabularTankResponse><NMuons> 3 </NMuons><DataFile>" + path +
                             "</DataFile><PDFSmoothing> 1 </PDFSmoothing></TabularTankResponse>";
  std::ostringstream log;
  utl::ErrorLogger::GetInstance().SetStream(&log);
  try {
    TabularTankResponseNS::TankResponseAccess::Build(utl::Reader::FromString(config).GetTopBranch());
    ADD_FAILURE() << "accepted " << c.fData;
  } catch (const utl::InvalidConfigurationException& e) {
    EXPECT_NE(std::string(e.what()).find(c.fMessage), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
}

INSTANTIATE_TEST_SUITE_P(FuzzFindings, TabularMalformedFile, ::testing::ValuesIn(kMalformedFiles),
                         [](const ::testing::TestParamInfo<MalformedFile>& info) { return info.param.fName; });

}  // namespace
