// orvane pe: photoelectrons of a particle in a tank from the tabulated tank
// simulator; `pe build` makes the table files from Geant4 result files.
//
//   orvane pe --data DIR --particle muon|electron|gamma --energy GEV --theta DEG
//             (--mean | --samples N [--seed S])
//   orvane pe build --data DIR
//
// Toy Geant4 result files to build from come from `orvane make-example
// tank-simulator` (formerly `pe generate`, still accepted).

#include "CommandSupport.h"
#include "Commands.h"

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

namespace orvane {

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
    throw UsageError("pe: --data DIR is required");
  if (options.fParticle.empty())
    throw UsageError("pe: --particle muon|electron|gamma is required");
  if (!(options.fEnergy > 0) || !std::isfinite(options.fEnergy))
    throw UsageError("pe: --energy must be a positive number of GeV");
  if (!std::isfinite(options.fTheta))
    throw UsageError("pe: --theta must be a number of degrees");
  if (options.fMean == (options.fSamples > 0))
    throw UsageError("pe: give either --mean or --samples N (N >= 1)");
  for (int itype = 0; itype < 3; ++itype)
    if (!fs::is_regular_file(TableFile(options.fData, itype)))
      throw UsageError("pe: no table file " + TableFile(options.fData, itype) +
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
    throw UsageError("pe build: --data DIR is required");
  if (!fs::is_directory(fs::path(options.fData) / tts::dirG4))
    throw UsageError("pe build: no folder " + (fs::path(options.fData) / tts::dirG4).string() +
                     " of Geant4 result files");
  // The simulator writes into an existing table folder only.
  fs::create_directories(fs::path(options.fData) / tts::dirCDF);
  const tts::TankResponse simulator(true, options.fData);
  std::printf("tables written to %s\n", (fs::path(options.fData) / tts::dirCDF).string().c_str());
}

}  // namespace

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

  // The generator's former name, kept for scripts; not listed.
  AddTankSimulatorExample(*pe, "generate")->group("");
}

}  // namespace orvane
