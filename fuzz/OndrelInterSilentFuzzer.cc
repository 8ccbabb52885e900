// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the silent-tank text tables of the interpolated tank
// response model: any bytes read as a table (TankResponse::ReadSilentTable)
// into a model built once from small generated signal histograms, then the
// CDF read for every zenith row and muon number. The tables are lenient by
// design (a short or malformed file leaves 0 where nothing was read, with a
// warning), but refuse a value that is not finite
// (utl::NoDataForModelException); a crash, sanitizer report, leak, timeout or
// other exception is a bug, and so is a CDF that is not finite or not 1 − the
// value read for its row and muon number.

#include "FuzzSupport.h"

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <utl/ErrorLogger.h>
#include <utl/NoDataForModelException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace OndrelInterTankResponseNS {

// Reaches the private reader and table, which the model otherwise fills once
// at construction.
class TestAccess {
 public:
  static TankResponse* Build(const utl::Branch& branch) { return new TankResponse(branch); }
  static void Read(TankResponse& model, const std::string& path)
  {
    std::memset(model.fProbNoTriggerSilent[0], 0, sizeof model.fProbNoTriggerSilent[0]);
    model.ReadSilentTable(path, 0);
  }
  static double Value(const TankResponse& model, const int row, const int k)
  {
    return model.fProbNoTriggerSilent[0][row][k];
  }
};

}  // namespace OndrelInterTankResponseNS

namespace {

using OndrelInterTankResponseNS::TestAccess;

OndrelInterTankResponseNS::TankResponse* gModel = nullptr;
std::string gSilentFile;

}  // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
  const std::string dir = orvane::fuzz::ScratchFolder("ondrel");
  // Four bins per trace are enough: only the silent tables are fuzzed.
  {
    rootio::Writer writer(dir + "/signals.root");
    for (unsigned long nmu = 1; nmu <= 8; ++nmu)
      for (int ze = 0; ze < 15; ++ze)
        for (int rr = 0; rr < 8; ++rr) {
          const std::string name = OndrelInterTankResponseNS::TankResponse::HistogramName(nmu, 60 + 2 * ze, rr);
          rootio::Hist1D histogram(name, "signal", 4, 0, 1);
          for (const double x : {0.1, 0.4, 0.4, 0.6, 0.9})
            histogram.Fill(x);
          writer.Write(histogram);
        }
    writer.Close();
  }
  gSilentFile = dir + "/silent.txt";
  std::ofstream(dir + "/silent-sim.txt") << "0 1 0.5\n";
  const std::string config = "<OndrelInterTankResponse><Simulation> false </Simulation><DataFile>" + dir +
                             "/signals.root</DataFile><DataSilentFile>" + gSilentFile +
                             "</DataSilentFile><DataSilentSimFile>" + dir +
                             "/silent-sim.txt</DataSilentSimFile><TriggerParameters> 3.5 5 </TriggerParameters>"
                             "<TriggerSimParameters> 3.5 4 </TriggerSimParameters></OndrelInterTankResponse>";
  static std::ostream discard(nullptr);
  utl::ErrorLogger::GetInstance().SetStream(&discard);
  gModel = TestAccess::Build(utl::Reader::FromString(config).GetTopBranch());
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  orvane::fuzz::WriteInput(gSilentFile, data, size);
  try {
    TestAccess::Read(*gModel, gSilentFile);
  } catch (const utl::NoDataForModelException&) {
    return 0;  // a value that is not finite
  }
  // Rows 0 … 14 are reachable: row p holds zeniths [59 + 2p, 61 + 2p) deg.
  for (int row = 0; row < 15; ++row) {
    const double theta = std::max(60., 60. + 2 * row) * utl::degree;
    for (unsigned long muons = 1; muons <= 30; ++muons) {
      const double cdf = gModel->CDF(1, theta, 300, muons);
      const double expected = 1 - TestAccess::Value(*gModel, row, static_cast<int>(muons - 1));
      if (!(cdf == expected) || !std::isfinite(cdf)) {
        std::fprintf(stderr, "CDF row %d, %lu muons: %g, expected %g\n", row, muons, cdf, expected);
        std::abort();
      }
    }
  }
  return 0;
}
