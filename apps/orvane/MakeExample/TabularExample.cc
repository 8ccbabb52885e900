// orvane make-example tabular: writes a data
// file for the tabular tank response model, the single-muon signal histogram
// at each node of a grid in zenith angle and distance from the shower axis.
//
// Physics assumptions, in order of importance:
// - The muons of an inclined shower cross the tank parallel to the shower
//   axis, uniformly over the tank's cross-section seen along that direction
//   (a water cylinder of radius tls::kTankRadius and height
//   tls::kTankHeight). The track length is the chord through the water,
//   integrated with the midpoint rule on a square grid over the projected
//   area (its mean reproduces V / A⊥ of tls::TankMeanTrackLength).
// - Muons are relativistic and minimum-ionising: the Cherenkov light, hence
//   the mean signal, is proportional to the track length; 1 VEM is the
//   signal of a vertical through-going muon (track length H).
// - The photomultipliers see a Poisson number of photoelectrons with mean
//   PE_PER_VEM per VEM; the signal is their charge over PE_PER_VEM. No other
//   resolution term than a Gaussian single-photoelectron charge spread of
//   40 %, no knock-on electrons, no muon decay in the water.
// - The histogram therefore does not depend on the distance: the distance
//   axis carries the same histogram at every node. (In a real table it would
//   carry the change of the muon energy spectrum and the electromagnetic
//   halo with distance.)

#include "Commands.h"
#include "Grid.h"
#include "Messages.h"
#include "OptionChecks.h"
#include "OutputFile.h"
#include "Table.h"
#include "UsageError.h"

#include <tls/TankGeometry.h>
#include <utl/AtomicFile.h>
#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Relative width of the charge of one photoelectron.
constexpr double kSinglePeResolution = 0.4;

struct TabularDataOptions {
  std::string fOutput;
  double fZenithMin = 60;
  double fZenithMax = 88;
  double fZenithStep = 2;
  double fLogRMin = 2;
  double fLogRMax = 3.4;
  double fLogRStep = 0.2;
  unsigned fBins = 200;
  double fBinWidth = 0.025;
  double fPePerVem = 95;
  unsigned fGrid = 600;
};

// Bounds of what may be asked for: values per axis, values in the file
// (about 12 bytes each), photoelectron numbers summed per histogram, signal
// bins, and tracks per side (tracks² chords per zenith).
constexpr double kMaxAxisValues = 1000;
constexpr double kMaxValues = 1e8;
constexpr double kMaxPhotoelectrons = 1e7;
constexpr unsigned kMaxBins = 100000;
constexpr unsigned kMinTracks = 10;
constexpr unsigned kMaxTracks = 10000;

// Values lo, lo + step, … up to hi (within a part in 10⁹ of a step).
std::vector<double>
Axis(const double lo, const double hi, const double step, const std::string& name)
{
  if (!(step > 0) || !(hi >= lo) || !std::isfinite(lo) || !std::isfinite(hi))
    throw UsageError("the " + name + " grid needs FROM ≤ TO and a positive STEP");
  // Counted before any is made: a tiny step would fill the memory.
  const double count = std::floor((hi - lo) / step + 1e-9) + 1;
  if (!(count <= kMaxAxisValues))
    throw UsageError("the " + name + " grid " + FormatNumber(lo) + " to " + FormatNumber(hi) + " in steps of " +
                     FormatNumber(step) + " has " + FormatNumber(count) + " values, more than " +
                     FormatNumber(kMaxAxisValues));
  std::vector<double> values;
  for (long i = 0;; ++i) {
    const double value = lo + i * step;
    if (value > hi + 1e-9 * step)
      break;
    values.push_back(value);
  }
  return values;
}

// Track-length distribution at zenith theta in bins of `dl` [m], from the
// midpoint rule on n × n points over the bounding box of the projected tank.
std::vector<double>
TrackLengths(const double theta, const unsigned n, const double dl, double& meanLength)
{
  const double halfA = tls::TankSeenHalfLength(theta);
  const double halfB = tls::kTankRadius;
  const double maxLength = std::hypot(2 * tls::kTankRadius, tls::kTankHeight);
  std::vector<double> lengths(static_cast<std::size_t>(maxLength / dl) + 2, 0.);
  double sum = 0;
  double hits = 0;
  for (unsigned i = 0; i < n; ++i) {
    const double a = -halfA + (i + 0.5) * 2 * halfA / n;
    for (unsigned j = 0; j < n; ++j) {
      const double b = -halfB + (j + 0.5) * 2 * halfB / n;
      const double length = tls::TankChordLength(theta, a, b);
      if (length <= 0)
        continue;
      lengths[static_cast<std::size_t>(length / dl)] += 1;
      sum += length;
      hits += 1;
    }
  }
  meanLength = sum / hits;
  for (double& weight : lengths)
    weight /= hits;
  return lengths;
}

// Signal histogram [VEM] of one muon: each track length gives a Poisson
// number k of photoelectrons around pePerVem·L/H, whose summed charge is
// Gaussian with mean k and width kSinglePeResolution·√k (in photoelectrons).
std::vector<double>
SignalHistogram(const std::vector<double>& lengths, const double dl, const TabularDataOptions& options)
{
  const double maxSignal = options.fBins * options.fBinWidth;
  const auto maxPe = static_cast<std::size_t>(std::ceil((maxSignal + 1) * options.fPePerVem));
  std::vector<double> photoelectrons(maxPe, 0.);
  for (std::size_t l = 0; l < lengths.size(); ++l) {
    if (lengths[l] == 0)
      continue;
    const double lambda = options.fPePerVem * (l + 0.5) * dl / tls::kTankHeight;
    // P(k) = P(k − 1)·λ/k from P(0) = exp(−λ), which stays a normal number
    // for the λ of a few hundred photoelectrons met here.
    double poisson = std::exp(-lambda);
    for (std::size_t k = 0; k < maxPe; ++k) {
      if (k > 0)
        poisson *= lambda / k;
      photoelectrons[k] += lengths[l] * poisson;
    }
  }

  std::vector<double> histogram(options.fBins, 0.);
  histogram[0] += photoelectrons[0];                           // no photoelectron, no charge
  const double peBin = options.fBinWidth * options.fPePerVem;  // photoelectrons per signal bin
  for (std::size_t k = 1; k < maxPe; ++k) {
    const double width = kSinglePeResolution * std::sqrt(double(k));
    // Charge below 0 is counted in the first bin, above the last bin dropped.
    double below = 0;
    for (std::size_t bin = 0; bin < histogram.size(); ++bin) {
      const double upper = utl::NormalCDF((bin + 1) * peBin, double(k), width);
      histogram[bin] += photoelectrons[k] * (upper - below);
      below = upper;
      if (upper == 1)
        break;
    }
  }
  return histogram;
}

void
Run(const TabularDataOptions& options)
{
  if (options.fBins == 0 || !(options.fBinWidth > 0) || !(options.fPePerVem > 0) || !std::isfinite(options.fBinWidth) ||
      !std::isfinite(options.fPePerVem) || options.fGrid < kMinTracks)
    throw UsageError("--bins, --bin-width and --pe-per-vem must be positive numbers, --tracks at least 10");
  if (options.fBins > kMaxBins || options.fGrid > kMaxTracks)
    throw UsageError("--bins may be at most " + std::to_string(kMaxBins) + " (memory) and --tracks at most " +
                     std::to_string(kMaxTracks) + " (time)");
  const std::vector<double> zeniths = Axis(options.fZenithMin, options.fZenithMax, options.fZenithStep, "zenith");
  const std::vector<double> logR = Axis(options.fLogRMin, options.fLogRMax, options.fLogRStep, "log10(r)");
  if (zeniths.size() < 2 || zeniths.back() >= 90 || zeniths.front() < 0)
    throw UsageError("the model needs at least two zenith values in [0°, 90°)");
  const double values = double(zeniths.size()) * logR.size() * options.fBins;
  if (values > kMaxValues)
    throw UsageError(std::to_string(zeniths.size()) + " x " + std::to_string(logR.size()) + " nodes of " +
                     std::to_string(options.fBins) + " bins make " + FormatNumber(values) + " values, more than " +
                     FormatNumber(kMaxValues) + " (about 1.2 GB of text)");
  const double photoelectrons = (options.fBins * options.fBinWidth + 1) * options.fPePerVem;
  if (!(photoelectrons <= kMaxPhotoelectrons))
    throw UsageError("--bins x --bin-width x --pe-per-vem reach " + FormatNumber(photoelectrons) +
                     " photoelectrons, more than " + FormatNumber(kMaxPhotoelectrons));

  // Written beside its place and renamed at the end: a failure or a kill
  // keeps an old file whole.
  utl::AtomicFile out(options.fOutput);
  std::ostringstream file;
  file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
       << "<!-- Single-muon signal histograms for TabularTankResponse, written by\n"
       << "     orvane make-example tabular: parallel muons crossing the water cylinder\n"
       << "     (R = " << tls::kTankRadius << " m, H = " << tls::kTankHeight
       << " m) uniformly over its projected area, signal\n"
       << "     proportional to the track length (1 VEM for a vertical through-going muon),\n"
       << "     Poisson photoelectron statistics with " << options.fPePerVem
       << " photoelectrons per VEM and a 40 % single-photoelectron charge spread.\n"
       << "     x: zenith [deg]; y: log10(distance from the shower axis / m), which does not\n"
       << "     change the histogram here; ds: bin width [VEM]; contents: probability per bin. -->\n"
       << "<TabularTankResponseData>\n";
  const double dl = 0.001;  // track-length bins of 1 mm
  for (const double zenith : zeniths) {
    double meanLength = 0;
    const std::vector<double> lengths = TrackLengths(zenith * utl::degree, options.fGrid, dl, meanLength);
    const std::vector<double> histogram = SignalHistogram(lengths, dl, options);
    Message() << "orvane: zenith " << zenith << " deg, mean track length " << meanLength << " m (V/A "
              << tls::TankMeanTrackLength(zenith * utl::degree) << " m)\n";
    std::ostringstream contents;
    contents << std::setprecision(6);
    for (std::size_t i = 0; i < histogram.size(); ++i)
      contents << (i % 10 ? " " : "\n    ") << histogram[i];
    for (const double y : logR)
      file << "  <node x=\"" << zenith << "\" y=\"" << y << "\" ds=\"" << options.fBinWidth << "\">" << contents.str()
           << "\n  </node>\n";
    out.Write(file.str());
    file.str("");
  }
  file << "</TabularTankResponseData>\n";
  out.Write(file.str());
  out.Commit();
  Message() << "orvane: wrote " << options.fOutput << " (" << zeniths.size() * logR.size() << " histograms of "
            << options.fBins << " bins, " << zeniths.size() << " zeniths x " << logR.size() << " distances, "
            << std::filesystem::file_size(options.fOutput) << " bytes)\n";
}

// --zenith and --log-r as grids: the three numbers as written, so that the
// nodes come out exactly as FROM, FROM + STEP, ... from the numbers given.
void
SetAxis(const std::string& text, const std::string& option, double& from, double& to, double& step)
{
  if (text.empty())
    return;
  const GridText grid = ParseGridText(text, option);
  if (grid.fGeometric)
    throw UsageError(option + " takes FROM:TO:STEP");
  from = grid.fFrom;
  to = grid.fTo;
  step = grid.fStep;
}

}  // namespace

CLI::App*
AddTabularExample(CLI::App& parent, const std::string& name)
{
  auto options = std::make_shared<TabularDataOptions>();
  CLI::App* command = parent.add_subcommand(
      name, "Write single-muon signal histograms on a zenith and distance grid for TabularTankResponse");
  command->footer("At most " + FormatNumber(kMaxValues) + " values in the file (about 1.2 GB of text) and " +
                  FormatNumber(kMaxPhotoelectrons) + " photoelectrons summed per histogram.");
  AddOutputOption(*command, options->fOutput, "Data file to write");
  auto zenith = std::make_shared<std::string>();
  auto logR = std::make_shared<std::string>();
  command->add_option("--zenith", *zenith, "Zenith nodes [deg], FROM:TO:STEP (default 60:88:2), at most 1000");
  command->add_option("--log-r", *logR, "Nodes of log10(r/m), FROM:TO:STEP (default 2:3.4:0.2), at most 1000");
  command->add_option("--bins", options->fBins, "Signal bins per histogram")
      ->capture_default_str()
      ->check(Count(1, kMaxBins, "memory"));
  command->add_option("--bin-width", options->fBinWidth, "Signal bin width [VEM]")->capture_default_str();
  command->add_option("--pe-per-vem", options->fPePerVem, "Photoelectrons per VEM")->capture_default_str();
  command->add_option("--tracks", options->fGrid, "Tracks per side of the track-length integration")
      ->capture_default_str()
      ->check(Count(kMinTracks, kMaxTracks, "time"));
  command->callback([options, zenith, logR] {
    RequireOutput(options->fOutput);
    SetAxis(*zenith, "--zenith", options->fZenithMin, options->fZenithMax, options->fZenithStep);
    SetAxis(*logR, "--log-r", options->fLogRMin, options->fLogRMax, options->fLogRStep);
    Run(*options);
  });
  return command;
}

}  // namespace orvane
