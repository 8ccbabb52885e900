// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_TANKRESPONSE_SIMULATORDATA_H
#define TESTS_TANKRESPONSE_SIMULATORDATA_H

// Temporary data directories for the tabulated tank simulator tests: Geant4
// result files with a known, deterministic content for every node, and the
// table files that build mode makes from them.

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <common/TemporaryDirectory.h>

// The node axes of each particle type (plain::AxesOf) come with the plain
// sampler shared with the benchmark.
#include <reference/TankResponse/PlainSampler.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tanksim_test {

namespace fs = std::filesystem;
using TabulatedTankSimulatorNS::TankResponse;

using TempDir = orvane::test::TemporaryDirectory;

/// One simulated particle of a Geant4 result file.
struct G4Entry {
  double petot;
  int decay;
};

inline const char*
Name(const int itype)
{
  return itype == 0 ? "muon" : (itype == 1 ? "electron" : "gamma");
}

inline fs::path
G4Path(const fs::path& dir, const int itype, const double lke, const double thetaDeg)
{
  char name[64];
  std::snprintf(name, sizeof name, "ke%4.2lf_to%d.dat", lke, static_cast<int>(thetaDeg));
  return dir / "g4files-2010" / Name(itype) / name;
}

/// Writes one Geant4 result file, one line of 17 columns per entry, energy
/// 10^lke GeV and zenith `thetaDeg` unless `keo` / `to` say otherwise.
inline void
WriteG4File(const fs::path& dir, const int itype, const double lke, const double thetaDeg,
            const std::vector<G4Entry>& entries)
{
  const fs::path path = G4Path(dir, itype, lke, thetaDeg);
  fs::create_directories(path.parent_path());
  std::FILE* file = std::fopen(path.string().c_str(), "w");
  if (!file)
    throw std::runtime_error("cannot write " + path.string());
  for (const G4Entry& entry : entries)
    std::fprintf(file, "13 %.2f 0.5 %.9g %.0f %.0f 1 2 3 4 %d 0 120 121 0.1 0.2 0.3\n", thetaDeg, std::pow(10.0, lke),
                 entry.petot, entry.petot, entry.decay);
  std::fclose(file);
}

/// The known content of node (j, i): 60 exponential quantiles whose scale
/// grows with energy and track length; for muons the first 30/(j+1) decay
/// and carry 22 photoelectrons more.
inline std::vector<G4Entry>
NodeEntries(const int itype, const int j, const int i)
{
  const plain::Axes grid = plain::AxesOf(itype);
  const double theta = grid.theta[i] * M_PI / 180;
  const double track = 1 / (std::cos(theta) + 0.42 * std::sin(theta));
  const double scale = 8 * std::pow(10.0, 0.4 * grid.lke[j] + 0.3) * track;
  const int n = 60;
  const int decays = itype == 0 ? 30 / (j + 1) : 0;
  std::vector<G4Entry> entries;
  for (int k = 0; k < n; ++k) {
    const double petot = std::floor(-scale * std::log(1 - (k + 0.5) / n));
    entries.push_back({k < decays ? petot + 22 : petot, k < decays ? 1 : 0});
  }
  return entries;
}

/// Writes the Geant4 result files of every node of every particle.
inline void
WriteAllG4Files(const fs::path& dir)
{
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes grid = plain::AxesOf(itype);
    for (int j = 0; j < grid.ny; ++j)
      for (int i = 0; i < grid.nx; ++i)
        WriteG4File(dir, itype, grid.lke[j], grid.theta[i], NodeEntries(itype, j, i));
  }
}

/// Builds the simulator from `dir` with its standard output captured; in
/// build mode `dir` first gets the table folder that the tables go into.
inline std::unique_ptr<TankResponse>
Quietly(const bool build, const std::string& dir, std::string* output = nullptr)
{
  if (build)
    fs::create_directories(fs::path(dir) / "cdffiles-2010");
  testing::internal::CaptureStdout();
  auto simulator = std::make_unique<TankResponse>(build, dir);
  const std::string text = testing::internal::GetCapturedStdout();
  if (output)
    *output = text;
  return simulator;
}

/// A complete data directory (Geant4 result files and table files) and the
/// simulator built from it, made once per test process.
struct SharedData {
  TempDir dir;
  std::unique_ptr<TankResponse> built;
  std::unique_ptr<TankResponse> loaded;
  SharedData()
  {
    WriteAllG4Files(dir.GetPath());
    built = Quietly(true, dir.GetPath().string());
    loaded = Quietly(false, dir.GetPath().string());
  }
};

inline SharedData&
Shared()
{
  static SharedData data;
  return data;
}

/// A directory holding copies of the shared table files only, so that a
/// test can load a simulator there and add files of its own.
inline void
CopyTables(const fs::path& to)
{
  fs::create_directories(to / "cdffiles-2010");
  for (const char* name : {"muon.dat", "electron.dat", "gamma.dat"})
    fs::copy_file(Shared().dir.GetPath() / "cdffiles-2010" / name, to / "cdffiles-2010" / name,
                  fs::copy_options::overwrite_existing);
}

/// A simulator whose data directory is a scratch folder with the shared
/// table files, so that Geant4 files can be put there.
struct Scratch {
  TempDir dir;
  std::unique_ptr<TankResponse> sim;
  Scratch()
  {
    CopyTables(dir.GetPath());
    sim = Quietly(false, dir.GetPath().string());
  }
};

/// A record's key fields: particle, energy node, zenith node [deg], decay branch.
inline TabulatedTankSimulatorNS::PeCDF
Key(const int itype, const double lke, const double thetaDeg, const int decay = 0)
{
  TabulatedTankSimulatorNS::PeCDF r;
  r.itype = itype;
  r.decayFlag = decay;
  r.lke = lke;
  r.theta_deg = thetaDeg;
  r.theta = thetaDeg * M_PI / 180;
  return r;
}

inline std::string
ReadText(const fs::path& path)
{
  return orvane::test::ReadFile(path);
}

inline void
WriteText(const fs::path& path, const std::string& text)
{
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace tanksim_test

#endif
