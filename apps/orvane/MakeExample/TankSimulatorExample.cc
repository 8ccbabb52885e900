// SPDX-License-Identifier: BSD-3-Clause
// orvane make-example tank-simulator: toy Geant4 result files of the
// tabulated tank simulator for every node of its grids, from which
// `orvane pe build` makes the table files (examples/TabulatedTankSimulator
// was made so):
//
//   orvane make-example tank-simulator --out DIR [--entries N] [--seed S]

#include "Commands.h"
#include "Messages.h"
#include "OptionChecks.h"
#include "OutputFile.h"
#include "Progress.h"
#include "UsageError.h"

#include <TankResponse/Constants.h>
#include <utl/AtomicFile.h>
#include <utl/Units.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvane {

namespace {

namespace fs = std::filesystem;
namespace tts = TabulatedTankSimulatorNS;

struct ToyResultOptions {
  std::string fOut;
  long fEntries = 100;
  std::uint64_t fSeed = 1;
};

// Toy Geant4 result files. Not a tank simulation: a few lines of physics
// that give distributions of the right kind (a Cherenkov threshold, light
// growing with track length and energy, stopping muons that decay and add
// a Michel electron, photons that sometimes cross without converting), so
// that every node of every table is filled.
class ToyTank {
 public:
  ToyTank(const int itype, const double lke, const double thetaDeg, const std::uint64_t seed) :
    fItype(itype), fKe(std::pow(10.0, lke)), fThetaDeg(thetaDeg), fEngine(seed)
  {}

  // One line of the Geant4 result format (17 columns).
  std::string Entry()
  {
    const double theta = fThetaDeg * utl::degree;
    const double predicted = 120 / (std::cos(theta) + 0.42 * std::sin(theta));  // cm
    const double track = predicted * (0.3 + 0.7 * Uniform());                   // corner clipping
    double light = 0;
    int decay = 0;
    if (fItype == tts::kMuon) {
      const double range = fKe / 0.0022;  // cm of water
      const double beta2 = Beta2(fKe, 0.1057);
      const double yield = std::max(0.0, 1 - 1 / (1.33 * 1.33 * beta2)) / (1 - 1 / (1.33 * 1.33));
      light = kPePerCm * std::min(range, track) * yield * (1 + 0.02 * std::max(0.0, std::log10(fKe)));
      if (range < track) {
        decay = 1;
        light += kMichelPe;
      }
    } else {
      const bool converts = fItype == tts::kElectron || Uniform() < 1 - std::exp(-track / 50);
      if (converts && fKe > 0.00026) {
        const double deposit = fKe * (fKe < 0.2 ? std::min(1.0, track * 0.002 / fKe) : 1 - std::exp(-track / 60));
        light = 0.8 * kPePerCm * 120 * deposit / 0.24;
      }
    }
    const double pe = light > 0 ? static_cast<double>(std::poisson_distribution<long>(light)(fEngine)) : 0;
    char line[256];
    std::snprintf(line, sizeof line, "%d %.2f %.1f %.6e %.0f %.0f %.0f %.0f %.0f %.0f %d 0 %.1f %.1f %.0f %.0f 120\n",
                  fItype == tts::kMuon       ? 13
                  : fItype == tts::kElectron ? 11
                                             : 22,
                  fThetaDeg, 360 * Uniform(), fKe, pe, pe, std::floor(pe / 4), std::floor(pe / 4), std::floor(pe / 4),
                  pe - 3 * std::floor(pe / 4), decay, track, predicted, 178 * (2 * Uniform() - 1),
                  178 * (2 * Uniform() - 1));
    return line;
  }

 private:
  static constexpr double kPePerCm = 164.6 / 120;  // a vertical muon gives one VEM
  static constexpr double kMichelPe = 22.0564;

  static double Beta2(const double ke, const double mass)
  {
    const double gamma = 1 + ke / mass;
    return 1 - 1 / (gamma * gamma);
  }
  double Uniform() { return std::uniform_real_distribution<double>(0, 1)(fEngine); }

  int fItype;
  double fKe;
  double fThetaDeg;
  std::mt19937_64 fEngine;
};

// About 110 bytes a line in 1729 files: 2 GB of files at the most.
constexpr long kMaxEntries = 10000;

void
RunGenerate(const ToyResultOptions& options)
{
  if (options.fEntries < 1 || options.fEntries > kMaxEntries)
    throw UsageError("--entries must be a whole number from 1 to " + std::to_string(kMaxEntries));
  // The files go into a fresh folder that takes the place of the old one
  // when all are written: a failure or a kill leaves the old set whole.
  const std::string target = (fs::path(options.fOut) / tts::dirG4).string();
  fs::create_directories(options.fOut);
  const std::string fresh = utl::MakeFolderBeside(target);
  long files = 0;
  std::size_t nodes = 0;
  for (const tts::NodeGrid& grid : tts::kNodeGrids)
    nodes += std::size_t(grid.fNLke) * std::size_t(grid.fNTheta);
  Progress progress("Geant4 result files", nodes);
  try {
    for (int itype = 0; itype < 3; ++itype) {
      const tts::NodeGrid& grid = tts::kNodeGrids[itype];
      const fs::path folder = fs::path(fresh) / grid.fName;
      fs::create_directory(folder);
      for (int j = 0; j < grid.fNLke; ++j)
        for (int i = 0; i < grid.fNTheta; ++i) {
          char name[64];
          std::snprintf(name, sizeof name, "ke%4.2lf_to%d.dat", grid.fLke[j], static_cast<int>(grid.fThetaDeg[i]));
          // Each node has its own stream: a file does not depend on the others.
          ToyTank tank(itype, grid.fLke[j], grid.fThetaDeg[i],
                       options.fSeed * 1000003 + static_cast<std::uint64_t>((itype * 100 + j) * 100 + i));
          // Written plainly: the folder is private until it is synced and
          // put in place as a whole.
          const std::string path = (folder / name).string();
          std::FILE* const file = std::fopen(path.c_str(), "w");
          if (!file)
            throw std::system_error(errno, std::generic_category(), "cannot write " + path);
          for (long k = 0; k < options.fEntries; ++k)
            std::fputs(tank.Entry().c_str(), file);
          const bool written = std::fflush(file) == 0 && !std::ferror(file);
          const int error = errno;
          if (std::fclose(file) != 0 || !written)
            throw std::system_error(written ? errno : error, std::generic_category(), "cannot write " + path);
          ++files;
          progress.Step();
        }
    }
    progress.Clear();
    utl::ReplaceFolder(fresh, target);
  } catch (const std::system_error& error) {
    utl::RemoveFolder(fresh);
    throw std::runtime_error(std::string(error.what()) + "; " + target + " is kept as it was");
  } catch (...) {
    utl::RemoveFolder(fresh);
    throw;
  }
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(options.fOut) / tts::dirG4))
    if (entry.is_regular_file())
      bytes += entry.file_size();
  Message() << "orvane: wrote " << files << " Geant4 result files of " << options.fEntries << " entries under "
            << (fs::path(options.fOut) / tts::dirG4).string() << " (" << bytes << " bytes)\n";
}

}  // namespace

CLI::App*
AddTankSimulatorExample(CLI::App& parent, const std::string& name)
{
  auto options = std::make_shared<ToyResultOptions>();
  CLI::App* const generate = parent.add_subcommand(
      name, "Write toy Geant4 result files of the tabulated tank simulator for every node (example data, not physics)");
  AddOutputFolderOption(*generate, options->fOut, "Data directory to write g4files-2010/ into");
  generate->add_option("--entries", options->fEntries, "Simulated particles per node (default 100)")
      ->check(Count(1, kMaxEntries, "about 2 GB of files"));
  generate->add_option("--seed", options->fSeed, "Seed (default 1)")
      ->check(Count(0, std::numeric_limits<std::uint64_t>::max()));
  generate->callback([options]() { RunGenerate(*options); });
  return generate;
}

}  // namespace orvane
