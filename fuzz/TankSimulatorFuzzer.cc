// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the files of the tabulated tank simulator: any bytes
// as a table file (TankResponse::ReadCDFFile) or as a Geant4 result file
// (TankResponse::ReadG4File). The first byte picks reader and particle
// (byte % 6: 0-2 table file, 3-5 Geant4 file, of muons, electrons, photons)
// and stays part of the file. A false return is the expected answer to a bad
// file; a crash, sanitizer report, leak, timeout or exception is a bug, and
// so is a finished Geant4 record that breaks the record layout, or an
// accepted record with a number that is not finite, a probability outside
// [0, 1] or inconsistent counts. (A count
// that is not a whole number is kept under its truncated key, beside the
// whole count's entry, so equal neighbouring high counts are allowed.)

#include "FuzzSupport.h"

#include <TankResponse/Constants.h>
#include <TankResponse/PeCDF.h>
#include <TankResponse/TankResponse.h>

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using TabulatedTankSimulatorNS::PeCDF;
using TabulatedTankSimulatorNS::TankResponse;

namespace {

// Records read per table file: a few, so that inputs stay short.
constexpr int kRecords = 3;

std::unique_ptr<TankResponse> gSimulator;
// The table of each particle with only its keys, as the constructor makes it.
std::vector<PeCDF> gKeyed[3];

void
Check(const bool condition, const char* what)
{
  if (!condition) {
    std::fprintf(stderr, "broken record: %s\n", what);
    std::abort();
  }
}

// Numbers a sampler would turn into NaN answers or wrong counts.
void
CheckNumbers(const PeCDF& record)
{
  Check(std::isfinite(record.mean) && std::isfinite(record.rms) && std::isfinite(record.median),
        "statistic not finite");
  Check(record.probCut >= 0 && record.probCut <= 1, "cut probability outside [0, 1]");
  for (const auto& point : record.cdf)
    Check(point.second >= 0 && point.second <= 1, "point probability outside [0, 1]");
}

// The layout of a finished record: 10 low points at counts 0 … 9, then high
// points of non-decreasing counts above 9, the last at fraction 1.
void
CheckFinished(const PeCDF& record)
{
  Check(record.prob.empty(), "histogram not emptied");
  Check(record.cdf.size() >= TabulatedTankSimulatorNS::kNLowPoints, "fewer than 10 low points");
  for (int k = 0; k < TabulatedTankSimulatorNS::kNLowPoints; ++k)
    Check(record.cdf[k].first == k, "low point count");
  for (std::size_t k = TabulatedTankSimulatorNS::kNLowPoints; k < record.cdf.size(); ++k) {
    Check(record.cdf[k].first > 9, "high point at a low count");
    if (k > TabulatedTankSimulatorNS::kNLowPoints)
      Check(record.cdf[k].first >= record.cdf[k - 1].first, "high counts decreasing");
  }
  if (record.cdf.size() > TabulatedTankSimulatorNS::kNLowPoints)
    Check(record.cdf.back().second == 1, "last high fraction not 1");
  Check(record.nentries >= record.nentriesCut && record.nentriesCut >= 0, "entry counts");
  CheckNumbers(record);
}

}  // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
  const fs::path dir(orvane::fuzz::ScratchFolder("tanksim"));
  // The simulator object is built once from the example tables; the inputs
  // then replace its files.
  fs::copy(fs::path(ORVANE_SOURCE_DIR) / "examples/TabulatedTankSimulator/cdffiles-2010", dir / "cdffiles-2010");
  for (const char* particle : {"muon", "electron", "gamma"})
    fs::create_directories(dir / "g4files-2010" / particle);
  if (!std::freopen("/dev/null", "w", stdout))
    std::abort();
  gSimulator = std::make_unique<TankResponse>(false, dir.string());
  for (int itype = 0; itype < 3; ++itype)
    for (PeCDF record : gSimulator->GetTable(itype)) {
      PeCDF keyed;
      keyed.itype = record.itype;
      keyed.decayFlag = record.decayFlag;
      keyed.lke = record.lke;
      keyed.theta_deg = record.theta_deg;
      keyed.theta = record.theta;
      gKeyed[itype].push_back(keyed);
    }
  return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const int choice = size > 0 ? data[0] % 6 : 0;
  const int itype = choice % 3;
  if (choice < 3) {
    orvane::fuzz::WriteInput(gSimulator->CDFFileName(itype), data, size);
    std::vector<PeCDF> table = gKeyed[itype];
    if (gSimulator->ReadCDFFile(&table, kRecords))
      for (const PeCDF& record : table) {
        Check(record.nentries >= record.nentriesCut && record.nentriesCut >= 0, "entry counts");
        CheckNumbers(record);
      }
  } else {
    // A node in the middle of the grid; its twin holds the decaying muons.
    PeCDF record = gKeyed[itype][gKeyed[itype].size() / 2];
    record.decayFlag = 0;
    PeCDF twin = record;
    twin.decayFlag = 1;
    orvane::fuzz::WriteInput(gSimulator->G4FileName(record), data, size);
    if (gSimulator->ReadG4File(record, twin)) {
      CheckFinished(record);
      if (itype == TabulatedTankSimulatorNS::kMuon)
        CheckFinished(twin);
    }
  }
  return 0;
}
