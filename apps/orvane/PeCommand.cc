// SPDX-License-Identifier: BSD-3-Clause
// orvane pe: photoelectrons of a particle in a tank from the tabulated tank
// simulator; `pe build` makes the table files from Geant4 result files.
//
//   orvane pe --data DIR --particle muon|electron|gamma --energy GEV --theta DEG
//             (--mean | --samples N [--seed S])
//   orvane pe build --data DIR [--allow-missing]
//
// Toy Geant4 result files to build from come from `orvane make-example
// tank-simulator`.

#include "Commands.h"
#include "Messages.h"
#include "OptionChecks.h"
#include "OutputFormat.h"
#include "Progress.h"
#include "Table.h"
#include "UsageError.h"

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <utl/RegularFile.h>
#include <utl/Units.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

namespace {

namespace fs = std::filesystem;
namespace tts = TabulatedTankSimulatorNS;

struct PeOptions {
  std::string fData;
  std::string fParticle;
  double fEnergy = 0;
  std::optional<double> fTheta;
  bool fMean = false;
  long fSamples = 0;
  std::uint64_t fSeed = 1;
  Format fFormat = Format::eText;
  bool fAllowMissing = false;
};

// Each sample costs a few table lookups; beyond this a run takes minutes.
constexpr long kMaxSamples = 100000000;

std::string
TableFile(const std::string& data, const int itype)
{
  return (fs::path(data) / tts::dirCDF / (std::string(tts::kNodeGrids[itype].fName) + ".dat")).string();
}

// The simulator's grid of particle `itype` as a text for warnings.
std::string
GridRange(const int itype)
{
  const tts::NodeGrid& grid = tts::kNodeGrids[itype];
  return "energy " + ShortNumber(std::pow(10., grid.fLke[0])) + " to " +
         ShortNumber(std::pow(10., grid.fLke[grid.fNLke - 1])) + " GeV, zenith " + ShortNumber(grid.fThetaDeg[0]) +
         " to " + ShortNumber(grid.fThetaDeg[grid.fNTheta - 1]) + " deg";
}

void
CheckSamplingOptions(const PeOptions& options)
{
  if (options.fData.empty())
    throw UsageError("--data DIR is required");
  if (options.fParticle.empty())
    throw UsageError("--particle muon|electron|gamma is required");
  if (!(options.fEnergy > 0) || !std::isfinite(options.fEnergy))
    throw UsageError("--energy must be a positive number of GeV");
  if (!options.fTheta)
    throw UsageError("--theta is required");
  if (!std::isfinite(*options.fTheta))
    throw UsageError("--theta must be a number of degrees");
  if (options.fMean == (options.fSamples > 0))
    throw UsageError("give either --mean or --samples N (N >= 1)");
}

// A missing table is a mistake of the command line (the tables are made by
// pe build); one that is there but cannot be opened is the data's fault.
void
RequireTableFiles(const std::string& data)
{
  for (int itype = 0; itype < 3; ++itype) {
    const std::string table = TableFile(data, itype);
    std::string reason;
    const int descriptor = utl::OpenRegularFile(table, reason);
    if (descriptor >= 0)
      ::close(descriptor);
    else if (fs::exists(fs::symlink_status(table)))
      throw std::runtime_error("table file " + table + ": " + reason);
    else
      throw UsageError("no table file " + table + " (make the tables with: orvane pe build --data " + data + ")");
  }
}

// What every form of pe's results starts with.
nlohmann::ordered_json
SamplingJson(const PeOptions& options)
{
  nlohmann::ordered_json json;
  json["model"] = "TabulatedTankSimulator";
  json["config"] = {{"data", options.fData}};
  json["particle"] = options.fParticle;
  json["energy_gev"] = options.fEnergy;
  json["theta_deg"] = *options.fTheta;
  return json;
}

void
WarnIfOutsideGrid(const PeOptions& options, const int itype, const bool outside)
{
  if (outside)
    Warn(options.fParticle + " of " + FormatNumber(options.fEnergy) + " GeV at " + FormatNumber(*options.fTheta) +
         " deg is outside the simulator's grid (" + GridRange(itype) + "): the photoelectron numbers are extrapolated");
}

void
PrintMean(std::ostream& out, const tts::TankResponse& simulator, const PeOptions& options, const int itype,
          const double theta)
{
  bool decayed = false;
  bool outside = false;
  const double mean = simulator.GetPe(options.fEnergy, theta, itype, tts::kMeanRequest, decayed, outside);
  if (!std::isfinite(mean))
    throw std::runtime_error("the tables give no finite mean here (" + FormatNumber(mean) + ")");
  WarnIfOutsideGrid(options, itype, outside);
  const double vem = mean * simulator.GetVEMperPE();
  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = SamplingJson(options);
    json["mean_pe"] = mean;
    json["mean_vem"] = vem;
    json["extrapolated"] = outside;
    PrintJson(out, json);
  } else if (options.fFormat == Format::eTsv) {
    Table table({{"", "mean_pe"}, {"", "mean_vem"}});
    table.AddRow({mean, vem});
    table.Print(out, Format::eTsv);
  } else {
    out << options.fParticle << "  energy " << ShortNumber(options.fEnergy, 6) << " GeV  zenith "
        << ShortNumber(*options.fTheta, 6) << " deg\n"
        << "mean " << ShortNumber(mean, 6) << " photoelectrons (" << ShortNumber(vem, 6) << " VEM)\n";
  }
}

// The photoelectron numbers of --samples draws, counted by whole number.
struct Samples {
  std::map<long, long> fHistogram;
  long fDecays = 0;
  long fOutside = 0;
  double fSum = 0;
};

Samples
DrawSamples(const tts::TankResponse& simulator, const PeOptions& options, const int itype, const double theta)
{
  std::mt19937_64 engine(options.fSeed);
  std::uniform_real_distribution<double> uniform(0, 1);
  Samples samples;
  bool decayed = false;
  bool outside = false;
  for (long k = 0; k < options.fSamples; ++k) {
    double f = 0;
    while (f == 0)  // the sampler takes numbers strictly inside (0, 1)
      f = uniform(engine);
    const double pe = simulator.GetPe(options.fEnergy, theta, itype, f, decayed, outside);
    // Counted as a long only when it is one (a NaN converted is undefined).
    if (!(std::fabs(pe) <= tts::kMaxCountablePe))
      throw std::runtime_error("the tables give " + FormatNumber(pe) + " photoelectrons for the random number " +
                               FormatNumber(f) + "; they cannot be sampled here");
    ++samples.fHistogram[static_cast<long>(pe)];
    samples.fSum += pe;
    samples.fDecays += decayed;
    samples.fOutside += outside;
  }
  return samples;
}

void
PrintSamples(std::ostream& out, const Samples& samples, const tts::TankResponse& simulator, const PeOptions& options)
{
  const double mean = samples.fSum / static_cast<double>(options.fSamples);
  if (options.fFormat == Format::eJson) {
    nlohmann::ordered_json json = SamplingJson(options);
    json["samples"] = options.fSamples;
    json["seed"] = options.fSeed;
    json["mean_pe"] = mean;
    json["mean_vem"] = mean * simulator.GetVEMperPE();
    json["decayed"] = samples.fDecays;
    json["extrapolated"] = samples.fOutside > 0;  // the same for every sample of one energy and zenith
    nlohmann::ordered_json bins = nlohmann::ordered_json::array();
    for (const auto& [pe, count] : samples.fHistogram) {
      nlohmann::ordered_json bin;
      bin["pe"] = pe;
      bin["count"] = count;
      bins.push_back(bin);
    }
    json["histogram"] = bins;
    PrintJson(out, json);
    return;
  }
  if (options.fFormat == Format::eTsv) {
    Table table({{"", "pe"}, {"", "count"}});
    for (const auto& [pe, count] : samples.fHistogram)
      table.AddRow({std::to_string(pe), std::to_string(count)});
    table.Print(out, Format::eTsv);
    return;
  }
  out << "# photoelectrons  samples\n";
  for (const auto& [pe, count] : samples.fHistogram)
    out << pe << ' ' << count << '\n';
  out << "samples " << options.fSamples << "  mean " << ShortNumber(mean, 6) << " photoelectrons  decayed "
      << samples.fDecays << '\n';
}

void
RunSampling(std::ostream& out, const PeOptions& options)
{
  CheckSamplingOptions(options);
  RequireTableFiles(options.fData);
  WarnIfRadians(*options.fTheta);

  // A table the simulator cannot read throws, naming it, instead of ending
  // the process.
  const std::unique_ptr<const tts::TankResponse> loaded = tts::TankResponse::Load(options.fData);
  const tts::TankResponse& simulator = *loaded;
  const int itype = tts::ParticleCode(options.fParticle);  // --particle is one of the three
  // Converted as the grid nodes are, so that a zenith on a node is that node.
  const double theta = *options.fTheta * utl::kPi / 180;
  if (options.fMean) {
    PrintMean(out, simulator, options, itype, theta);
    return;
  }
  const Samples samples = DrawSamples(simulator, options, itype, theta);
  WarnIfOutsideGrid(options, itype, samples.fOutside > 0);
  PrintSamples(out, samples, simulator, options);
}

// What a build read of one particle's Geant4 result files.
struct ParticleReport {
  const char* fName = "";
  int fNodes = 0;
  int fNodesRead = 0;  // finished, with entries
  long fEntries = 0;
  std::vector<std::string> fProblems;  // one line per node that was not read whole
};

// Node by node: whether its file was read to the end and gave entries. A
// record left without its low points was not finished: its file is
// missing, unreadable or cut short.
ParticleReport
ReportOf(const tts::TankResponse& built, const int itype)
{
  ParticleReport report;
  report.fName = built.GetParticleName(itype);
  const std::vector<tts::PeCDF>& table = built.GetTable(itype);
  const std::size_t step = itype == tts::kMuon ? 2 : 1;
  for (std::size_t k = 0; k < table.size(); k += step) {
    const tts::PeCDF& record = table[k];
    const bool finished = record.cdf.size() >= std::size_t(tts::kNLowPoints) &&
                          (step == 1 || table[k + 1].cdf.size() >= std::size_t(tts::kNLowPoints));
    const long entries = record.nentries + (step == 2 ? table[k + 1].nentries : 0);
    ++report.fNodes;
    report.fEntries += finished ? entries : 0;
    if (finished && entries > 0) {
      ++report.fNodesRead;
      continue;
    }
    const std::string path = built.G4FileName(record);
    std::string reason;
    const int descriptor = utl::OpenRegularFile(path, reason);
    struct stat status {};
    const bool empty = descriptor >= 0 && ::fstat(descriptor, &status) == 0 && status.st_size == 0;
    if (descriptor >= 0)
      ::close(descriptor);
    if (descriptor < 0)
      report.fProblems.push_back(path + ": not read (" + reason + ")");
    else if (empty)
      report.fProblems.push_back(path + ": empty file");
    else if (!finished)
      report.fProblems.push_back(path + ": unreadable or cut short after " + std::to_string(entries) + " entries");
    else
      report.fProblems.push_back(path + ": no entry of this node");
  }
  return report;
}

// One summary line with the counts, then a line per node not read whole;
// whether the tables may replace the old ones. `counts` receives the counts.
bool
ReportBuild(const tts::TankResponse& built, const bool allowMissing, std::string& counts)
{
  std::ostringstream summary;
  std::vector<std::string> problems;
  for (const int itype : {tts::kMuon, tts::kElectron, tts::kGamma}) {
    const ParticleReport report = ReportOf(built, itype);
    summary << (itype ? ", " : "") << report.fName << " " << report.fEntries << " entries from " << report.fNodesRead
            << " of " << report.fNodes << " nodes";
    problems.insert(problems.end(), report.fProblems.begin(), report.fProblems.end());
  }
  counts = summary.str();
  if (problems.empty())
    return true;
  Message() << "orvane: pe build: " << summary.str() << "; " << problems.size() << " nodes not read whole: "
            << (allowMissing ? "tables written from what was read (--allow-missing)"
                             : "the table files are kept as they were (--allow-missing builds them anyway)")
            << "\n";
  constexpr std::size_t kShown = 100;
  for (std::size_t k = 0; k < problems.size() && k < kShown; ++k)
    std::cerr << "  " << problems[k] << "\n";
  if (problems.size() > kShown)
    std::cerr << "  ... and " << problems.size() - kShown << " more\n";
  return allowMissing;
}

void
RunBuild(const PeOptions& options)
{
  if (options.fData.empty())
    throw UsageError("--data DIR is required");
  if (!fs::is_directory(fs::path(options.fData) / tts::dirG4))
    throw UsageError("no folder " + (fs::path(options.fData) / tts::dirG4).string() + " of Geant4 result files");
  // The simulator writes into an existing table folder only.
  fs::create_directories(fs::path(options.fData) / tts::dirCDF);
  bool replaced = false;
  std::string counts;
  std::optional<Progress> progress;
  tts::TankResponse(
      true, options.fData,
      [&](const tts::TankResponse& built) {
        if (progress)
          progress->Clear();
        return replaced = ReportBuild(built, options.fAllowMissing, counts);
      },
      [&](std::size_t, const std::size_t nodes) {
        if (!progress)
          progress.emplace("Geant4 result files read", nodes);
        progress->Step();
      });
  progress.reset();
  if (!replaced)
    throw ReportedError();
  Message() << "orvane: pe build: " << counts << "; tables written to "
            << (fs::path(options.fData) / tts::dirCDF).string() << '\n';
}

}  // namespace

void
AddPeCommand(CLI::App& application, std::ostream& out)
{
  auto options = std::make_shared<PeOptions>();
  CLI::App* pe = application.add_subcommand(
      "pe", "Photoelectrons of a muon, electron or photon in a tank, from the tabulated tank simulator");
  pe->require_subcommand(0, 1);
  pe->add_option("--data", options->fData, "Data directory holding cdffiles-2010/ (table files); required");
  pe->add_option("--particle", options->fParticle, "Particle; required")
      ->check(CLI::IsMember({tts::muonName, tts::electronName, tts::gammaName}));
  pe->add_option("--energy", options->fEnergy, "Kinetic energy [GeV]; required");
  pe->add_option("--theta", options->fTheta, "Zenith angle [deg]; required");
  pe->add_flag("--mean", options->fMean, "Print the mean photoelectron number (this or --samples is required)");
  pe->add_option("--samples", options->fSamples,
                 "Draw N samples and print their histogram (this or --mean is required)")
      ->check(Count(1, kMaxSamples, "time"));
  pe->add_option("--seed", options->fSeed, "Seed of the random engine (default 1)")
      ->check(Count(0, std::numeric_limits<std::uint64_t>::max()));
  AddFormatOption(*pe, options->fFormat);
  pe->callback([pe, &out, options]() {
    if (pe->get_subcommands().empty())
      RunSampling(out, *options);
  });

  CLI::App* build = pe->add_subcommand("build", "Build the table files from the Geant4 result files");
  build->add_option("--data", options->fData, "Data directory holding g4files-2010/")->required();
  build->add_flag("--allow-missing", options->fAllowMissing,
                  "Write the tables even when node files are missing, unreadable, cut short or empty (those "
                  "nodes stay empty); without it such a build keeps the old tables and fails");
  build->callback([options]() { RunBuild(*options); });
}

}  // namespace orvane
