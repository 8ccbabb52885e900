// SPDX-License-Identifier: BSD-3-Clause
// orvane make-example skelmar: writes the
// single-muon signal histograms of the Skelmar model ("p60_1" … "p88_1")
// for a water tank, from its geometry and photoelectron statistics.
//
// Physics assumptions, in the order they enter:
//  - Muons arrive parallel, at zenith θ, uniformly over the area the tank
//    shows along their direction (any azimuth: the tank is a cylinder). The
//    projected area is sampled on a fine regular grid (midpoint rule), and
//    each grid point's straight chord through the water volume (radius
//    tls::kTankRadius, height tls::kTankHeight) is its track length L.
//  - The Cherenkov light, and so the mean photoelectron number, is
//    proportional to L; a vertical muon's mean track (L = H) gives 1 VEM,
//    which yields `pe-per-vem` photoelectrons on average.
//  - The photoelectron number is Poisson with mean pe-per-vem·L/H; the
//    signal is that number divided by pe-per-vem [VEM]. Knock-on electrons,
//    muon decay, light absorption and PMT resolution are left out.
//  - Each histogram holds `muons` muons' worth of entries (weights), filled
//    at the exact signal values so that the stored sums give the
//    histogram's own mean and RMS.
//
// Binning: the axis starts half a bin below 0, so that bin centres sit on
// multiples of the bin width; a sum of two centres is then a centre again,
// which the Skelmar table's bin-by-bin convolution takes for granted. With
// pe-per-vem · bin-width an odd integer (90 · 0.1 = 9 by default) every bin
// holds the same number of photoelectron counts, placed symmetrically about
// its centre, so that the bins show no comb pattern of alternating counts.

#include "Commands.h"
#include "Messages.h"
#include "OptionChecks.h"
#include "OutputFile.h"
#include "Table.h"
#include "UsageError.h"

#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <tls/TankGeometry.h>
#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Bounds of what may be asked for: the histograms' memory and the time of
// the track grid (tracks² chords per angle) and of the photoelectron sums.
constexpr int kMaxBins = 100000;
constexpr int kMaxTracks = 10000;
constexpr double kMaxPePerVem = 1e6;
constexpr double kMaxMuons = 1e12;

struct ExampleSettings {
  std::string fOutput;
  int fBins = 300;
  double fBinWidth = 0.1;  // VEM; 300 bins keep nine muons at 88° inside
  double fPePerVem = 90;
  double fMuons = 1e5;
  int fGrid = 600;
};

// Track lengths of parallel muons at zenith `theta` on a grid over the
// tank's projected area: histogram of L on [0, lMax) in `nBins` bins,
// weights in m² of projected area.
std::vector<double>
TrackLengthHistogram(const double theta, const int grid, const int nBins, const double lMax)
{
  const double radius = tls::kTankRadius;
  const double aMax = tls::TankSeenHalfLength(theta);
  const double da = 2 * aMax / grid;
  const double db = 2 * radius / grid;
  std::vector<double> histogram(nBins, 0.);
  for (int i = 0; i < grid; ++i) {
    const double a = -aMax + (i + 0.5) * da;
    for (int j = 0; j < grid; ++j) {
      const double b = -radius + (j + 0.5) * db;
      const double length = tls::TankChordLength(theta, a, b);
      if (length <= 0)
        continue;
      const int bin = std::min(nBins - 1, static_cast<int>(length / lMax * nBins));
      histogram[bin] += da * db;
    }
  }
  return histogram;
}

rootio::Hist1D
SingleMuonHistogram(const int degrees, const ExampleSettings& settings)
{
  const double theta = degrees * utl::degree;
  const double lMax = std::hypot(2 * tls::kTankRadius, tls::kTankHeight);
  const int lBins = 2000;
  const std::vector<double> tracks = TrackLengthHistogram(theta, settings.fGrid, lBins, lMax);
  double area = 0;
  for (const double w : tracks)
    area += w;

  const std::string name = "p" + std::to_string(degrees) + "_1";
  rootio::Hist1D histogram(name, "Single-muon signal at " + std::to_string(degrees) + " deg;S [VEM];muons",
                           settings.fBins, -0.5 * settings.fBinWidth, (settings.fBins - 0.5) * settings.fBinWidth);
  histogram.SetTitles(histogram.GetTitle());
  for (int l = 0; l < lBins; ++l) {
    if (tracks[l] == 0)
      continue;
    const double length = (l + 0.5) * lMax / lBins;
    const double meanPe = settings.fPePerVem * length / tls::kTankHeight;
    const double weight = settings.fMuons * tracks[l] / area;
    // Poisson photoelectron numbers within ±12 σ of the mean carry all of
    // the weight that a double can hold.
    const int kMax = static_cast<int>(meanPe + 12 * std::sqrt(meanPe) + 12);
    for (int k = 0; k <= kMax; ++k) {
      const double p = utl::PoissonPDF(k, meanPe);
      if (p * weight > 0)
        histogram.Fill(k / settings.fPePerVem, p * weight);
    }
  }
  return histogram;
}

void
WriteExample(const ExampleSettings& settings)
{
  // Before the file is touched.
  if (settings.fBins < 1 || settings.fGrid < 1)
    throw UsageError("--bins and --tracks must be positive");
  if (settings.fBins > kMaxBins || settings.fGrid > kMaxTracks)
    throw UsageError("--bins may be at most " + std::to_string(kMaxBins) + " (memory) and --tracks at most " +
                     std::to_string(kMaxTracks) + " (time)");
  if (!(settings.fBinWidth > 0) || !std::isfinite(settings.fBinWidth * settings.fBins))
    throw UsageError("--bin-width must be a positive number of VEM");
  if (!(settings.fPePerVem > 0 && settings.fPePerVem <= kMaxPePerVem))
    throw UsageError("--pe-per-vem must be a positive number up to " + FormatNumber(kMaxPePerVem));
  if (!(settings.fMuons > 0 && settings.fMuons <= kMaxMuons))
    throw UsageError("--muons must be a positive number up to " + FormatNumber(kMaxMuons));
  rootio::Writer writer(settings.fOutput, 1);
  for (int degrees = 60; degrees <= 88; degrees += 2)
    writer.Write(SingleMuonHistogram(degrees, settings));
  writer.Close();
  Message() << "orvane: wrote " << settings.fOutput << " (15 TH1D p60_1 ... p88_1 of " << settings.fBins << " bins, "
            << std::filesystem::file_size(settings.fOutput) << " bytes)\n";
}

}  // namespace

CLI::App*
AddSkelmarExample(CLI::App& parent, const std::string& name)
{
  auto settings = std::make_shared<ExampleSettings>();
  CLI::App* command = parent.add_subcommand(
      name,
      "Write the single-muon signal histograms p60_1 ... p88_1 of the Skelmar model, from the tank geometry and "
      "Poisson photoelectron statistics");
  AddOutputOption(*command, settings->fOutput, "ROOT file to write");
  command->add_option("--bins", settings->fBins, "Signal bins")
      ->capture_default_str()
      ->check(Count(1, kMaxBins, "memory"));
  command->add_option("--bin-width", settings->fBinWidth, "Width of the signal bins [VEM]")->capture_default_str();
  command
      ->add_option("--pe-per-vem", settings->fPePerVem,
                   "Photoelectrons per VEM (the mean of a vertical muon), at most 1e6")
      ->capture_default_str();
  command->add_option("--muons", settings->fMuons, "Entries (sum of weights) per histogram, at most 1e12")
      ->capture_default_str();
  command->add_option("--tracks", settings->fGrid, "Tracks per side of the grid over the projected tank area")
      ->capture_default_str()
      ->check(Count(1, kMaxTracks, "time"));
  command->callback([settings] { WriteExample(*settings); });
  return command;
}

}  // namespace orvane
