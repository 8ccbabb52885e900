// orvane pe: photoelectrons of a particle in a tank from the tabulated tank
// simulator; `pe build` makes the table files from Geant4 result files and
// `pe generate` writes toy Geant4 result files for every node of the grids.
//
//   orvane pe --data DIR --particle muon|electron|gamma --energy GEV --theta DEG
//             (--mean | --samples N [--seed S])
//   orvane pe build --data DIR
//   orvane pe generate --out DIR [--entries N] [--seed S]

#include "CommandRegistry.h"

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <utl/Units.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace tts = TabulatedTankSimulatorNS;

struct PeOptions {
  std::string fData;
  std::string fParticle;
  double fEnergy = 0;
  double fTheta = 0;
  bool fMean = false;
  long fSamples = 0;
  std::uint64_t fSeed = 1;
  std::string fOut;
  long fEntries = 100;
};

int
ParticleCode(const std::string& name)
{
  if (name == tts::muonName)
    return tts::kMuon;
  if (name == tts::electronName)
    return tts::kElectron;
  return tts::kGamma;
}

std::string
TableFile(const std::string& data, const int itype)
{
  return (fs::path(data) / tts::dirCDF /
          (std::string(itype == 0   ? tts::muonName
                       : itype == 1 ? tts::electronName
                                    : tts::gammaName) +
           ".dat"))
      .string();
}

void
RunSampling(const PeOptions& options)
{
  if (options.fData.empty())
    throw orvane::UsageError("pe: --data DIR is required");
  if (options.fParticle.empty())
    throw orvane::UsageError("pe: --particle muon|electron|gamma is required");
  if (!(options.fEnergy > 0) || !std::isfinite(options.fEnergy))
    throw orvane::UsageError("pe: --energy must be a positive number of GeV");
  if (!std::isfinite(options.fTheta))
    throw orvane::UsageError("pe: --theta must be a number of degrees");
  if (options.fMean == (options.fSamples > 0))
    throw orvane::UsageError("pe: give either --mean or --samples N (N >= 1)");
  for (int itype = 0; itype < 3; ++itype)
    if (!fs::is_regular_file(TableFile(options.fData, itype)))
      throw orvane::UsageError("pe: no table file " + TableFile(options.fData, itype) +
                               " (make the tables with: orvane pe build --data " + options.fData + ")");

  const tts::TankResponse simulator(false, options.fData);
  const int itype = ParticleCode(options.fParticle);
  // Converted as the grid nodes are, so that a zenith on a node is that node.
  const double theta = options.fTheta * utl::kPi / 180;
  std::printf("%s  energy %g GeV  zenith %g deg\n", options.fParticle.c_str(), options.fEnergy, options.fTheta);

  bool decayed = false;
  bool outside = false;
  if (options.fMean) {
    const double mean = simulator.GetPe(options.fEnergy, theta, itype, tts::kMeanRequest, decayed, outside);
    std::printf("mean %.6g photoelectrons (%.6g VEM)%s\n", mean, mean * simulator.GetVEMperPE(),
                outside ? "  [outside the grid: extrapolated]" : "");
    return;
  }

  std::mt19937_64 engine(options.fSeed);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::map<long, long> histogram;
  long decays = 0;
  long outsideCount = 0;
  double sum = 0;
  for (long k = 0; k < options.fSamples; ++k) {
    double f = 0;
    while (f == 0)  // the sampler takes numbers strictly inside (0, 1)
      f = uniform(engine);
    const double pe = simulator.GetPe(options.fEnergy, theta, itype, f, decayed, outside);
    ++histogram[static_cast<long>(pe)];
    sum += pe;
    decays += decayed;
    outsideCount += outside;
  }
  std::printf("# photoelectrons  samples\n");
  for (const auto& [pe, count] : histogram)
    std::printf("%ld %ld\n", pe, count);
  std::printf("samples %ld  mean %.6g photoelectrons  decayed %ld%s\n", options.fSamples,
              sum / static_cast<double>(options.fSamples), decays,
              outsideCount ? "  [outside the grid: extrapolated]" : "");
}

void
RunBuild(const PeOptions& options)
{
  if (options.fData.empty())
    throw orvane::UsageError("pe build: --data DIR is required");
  if (!fs::is_directory(fs::path(options.fData) / tts::dirG4))
    throw orvane::UsageError("pe build: no folder " + (fs::path(options.fData) / tts::dirG4).string() +
                             " of Geant4 result files");
  // The simulator writes into an existing table folder only.
  fs::create_directories(fs::path(options.fData) / tts::dirCDF);
  const tts::TankResponse simulator(true, options.fData);
  std::printf("tables written to %s\n", (fs::path(options.fData) / tts::dirCDF).string().c_str());
}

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

void
RunGenerate(const PeOptions& options)
{
  if (options.fOut.empty())
    throw orvane::UsageError("pe generate: --out DIR is required");
  if (options.fEntries < 1)
    throw orvane::UsageError("pe generate: --entries must be at least 1");
  struct Grid {
    const char* fName;
    const double* fTheta;
    int fNx;
    const double* fLke;
    int fNy;
  };
  const Grid grids[] = {
      {tts::muonName, tts::Theta_Muon, tts::nTo_Muon, tts::lKE_Muon, tts::nKE_Muon},
      {tts::electronName, tts::Theta_Electron, tts::nTo_Electron, tts::lKE_Electron, tts::nKE_Electron},
      {tts::gammaName, tts::Theta_Gamma, tts::nTo_Gamma, tts::lKE_Gamma, tts::nKE_Gamma}};
  long files = 0;
  for (int itype = 0; itype < 3; ++itype) {
    const Grid& grid = grids[itype];
    const fs::path folder = fs::path(options.fOut) / tts::dirG4 / grid.fName;
    fs::create_directories(folder);
    for (int j = 0; j < grid.fNy; ++j)
      for (int i = 0; i < grid.fNx; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "ke%4.2lf_to%d.dat", grid.fLke[j], static_cast<int>(grid.fTheta[i]));
        const fs::path path = folder / name;
        // Each node has its own stream: a file does not depend on the others.
        ToyTank tank(itype, grid.fLke[j], grid.fTheta[i],
                     options.fSeed * 1000003 + static_cast<std::uint64_t>((itype * 100 + j) * 100 + i));
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.string().c_str(), "w"), &std::fclose);
        if (!file)
          throw std::runtime_error("pe generate: cannot write " + path.string());
        for (long k = 0; k < options.fEntries; ++k)
          std::fputs(tank.Entry().c_str(), file.get());
        if (std::ferror(file.get()) || std::fclose(file.release()) != 0)
          throw std::runtime_error("pe generate: error writing " + path.string());
        ++files;
      }
  }
  std::printf("%ld Geant4 result files of %ld entries written under %s\n", files, options.fEntries,
              (fs::path(options.fOut) / tts::dirG4).string().c_str());
}

void
AddPeCommand(CLI::App& application)
{
  auto options = std::make_shared<PeOptions>();
  CLI::App* pe = application.add_subcommand(
      "pe", "Photoelectrons of a muon, electron or photon in a tank, from the tabulated tank simulator");
  pe->require_subcommand(0, 1);
  pe->add_option("--data", options->fData, "Data directory holding cdffiles-2010/ (table files)");
  pe->add_option("--particle", options->fParticle, "Particle")
      ->check(CLI::IsMember({tts::muonName, tts::electronName, tts::gammaName}));
  pe->add_option("--energy", options->fEnergy, "Kinetic energy [GeV]");
  pe->add_option("--theta", options->fTheta, "Zenith angle [deg]");
  pe->add_flag("--mean", options->fMean, "Print the mean photoelectron number");
  pe->add_option("--samples", options->fSamples, "Draw N samples and print their histogram");
  pe->add_option("--seed", options->fSeed, "Seed of the random engine (default 1)");
  pe->callback([pe, options]() {
    if (pe->get_subcommands().empty())
      RunSampling(*options);
  });

  CLI::App* build = pe->add_subcommand("build", "Build the table files from the Geant4 result files");
  build->add_option("--data", options->fData, "Data directory holding g4files-2010/")->required();
  build->callback([options]() { RunBuild(*options); });

  CLI::App* generate =
      pe->add_subcommand("generate", "Write toy Geant4 result files for every node (example data, not physics)");
  generate->add_option("--out", options->fOut, "Data directory to write g4files-2010/ into")->required();
  generate->add_option("--entries", options->fEntries, "Simulated particles per node (default 100)");
  generate->add_option("--seed", options->fSeed, "Seed (default 1)");
  generate->callback([options]() { RunGenerate(*options); });
}

const orvane::CommandRegistration kRegistration{"pe", &AddPeCommand};

}  // namespace
