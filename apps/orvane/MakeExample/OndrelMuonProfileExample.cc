// SPDX-License-Identifier: BSD-3-Clause
// orvane make-example ondrel-muon-profile:
// writes a density-map file for the histogram muon profile
// ("OndrelMuonProfile"): one TH2D per zenith (every 2°) and mapped
// azimuth (every 5° from 0° to 180°), named h<1000 zenith + azimuth>, over
// the shower-plane coordinates x' (perpendicular to the projected geomagnetic
// field) and y' (along it) in metres. examples/OndrelMuonDensity.root was
// made with the defaults:
//
//   orvane make-example ondrel-muon-profile --output examples/OndrelMuonDensity.root
//
// The density [1/m² at 1e19 eV] is a made-up lateral distribution, NOT a fit
// to air-shower simulations, shaped as inclined showers roughly are:
//
//   ρ(x', y') = ρ0(Z) / s · (1 + r_eff / 500 m)^(−β(Z)),
//   r_eff = √((x'/s)² + y'²),
//   ρ0(Z) = 30 exp(−(Z − 60°)/12°) m⁻²,  β(Z) = 3 − 0.75 (Z − 60°)/16°,
//   s = 1 + 0.1 sin α · tan Z,
//
// with α the angle between the arrival direction and the geomagnetic field:
// for the mapped azimuth P (clockwise from magnetic north), the direction is
// (sin Z sin P, sin Z cos P, cos Z) and the field (0, cos I, −sin I) in a
// frame of magnetic east, magnetic north and up, with I = −35.09°. The
// field's pull on the muons stretches the pattern by s along x' and keeps
// the muon number (the 1/s). Values are stored rounded to single precision,
// which keeps the file small.

#include "Commands.h"
#include "Grid.h"
#include "Messages.h"
#include "OutputFile.h"
#include "Progress.h"
#include "UsageError.h"

#include <RootIO/Hist2D.h>
#include <RootIO/Writer.h>
#include <utl/Units.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace orvane {

namespace {

constexpr double kInclinationDeg = -35.09;

struct DensityMapOptions {
  std::string fOutput;
  int fZenithMin = 60;
  int fZenithMax = 76;
  int fBins = 41;
  double fHalfWidth = 4100;
};

// The density law of the file header, at zenith and mapped azimuth [deg].
double
Density(const double zenithDeg, const double azimuthDeg, const double x, const double y)
{
  const double zenith = zenithDeg * utl::degree;
  const double azimuth = azimuthDeg * utl::degree;
  const double inclination = kInclinationDeg * utl::degree;
  const double cosAlpha =
      std::sin(zenith) * std::cos(azimuth) * std::cos(inclination) - std::cos(zenith) * std::sin(inclination);
  const double sinAlpha = std::sqrt(std::fmax(0., 1 - cosAlpha * cosAlpha));
  const double stretch = 1 + 0.1 * sinAlpha * std::tan(zenith);
  const double rEff = std::sqrt((x / stretch) * (x / stretch) + y * y);
  const double rho0 = 30 * std::exp(-(zenithDeg - 60) / 12);
  const double beta = 3 - 0.75 * (zenithDeg - 60) / 16;
  return rho0 / stretch * std::pow(1 + rEff / 500, -beta);
}

// Every map is computed bin by bin (a few microseconds each) and written
// whole: the bound keeps the largest request to minutes and 600 MB.
constexpr int kMaxBins = 500;

void
Run(const DensityMapOptions& options)
{
  if (options.fZenithMin < 60 || options.fZenithMax > 90 || options.fZenithMin > options.fZenithMax ||
      options.fZenithMin % 2 || options.fZenithMax % 2)
    throw UsageError("the zeniths must be even numbers of degrees from 60 to 90, minimum first");
  if (options.fBins < 2 || options.fBins > kMaxBins)
    throw UsageError("--bins must lie between 2 and " + std::to_string(kMaxBins));
  if (!(options.fHalfWidth > 0) || !std::isfinite(options.fHalfWidth))
    throw UsageError("--half-width must be a positive number of metres");

  rootio::Writer out(options.fOutput, 109);
  Progress progress("density maps", std::size_t((options.fZenithMax - options.fZenithMin) / 2 + 1) * 37);
  int written = 0;
  for (int zenith = options.fZenithMin; zenith <= options.fZenithMax; zenith += 2)
    for (int azimuth = 0; azimuth <= 180; azimuth += 5) {
      const std::string name = "h" + std::to_string(1000 * zenith + azimuth);
      const std::string title = "muon density [1/m^2] at 1e19 eV, zenith " + std::to_string(zenith) +
                                " deg, mapped azimuth " + std::to_string(azimuth) + " deg;x' [m];y' [m]";
      rootio::Hist2D h(name, title, options.fBins, -options.fHalfWidth, options.fHalfWidth, options.fBins,
                       -options.fHalfWidth, options.fHalfWidth);
      h.SetTitles(title);
      for (int ix = 1; ix <= options.fBins; ++ix)
        for (int iy = 1; iy <= options.fBins; ++iy) {
          const double x = h.GetXaxis()->GetBinCenter(ix);
          const double y = h.GetYaxis()->GetBinCenter(iy);
          h.SetBinContent(ix, iy, static_cast<float>(Density(zenith, azimuth, x, y)));
        }
      h.SetEntries(double(options.fBins) * options.fBins);
      out.Write(h);
      ++written;
      progress.Step();
    }
  progress.Clear();
  out.Close();
  Message() << "orvane: wrote " << written << " density maps (zenith " << options.fZenithMin << " to "
            << options.fZenithMax << " deg, " << options.fBins << " x " << options.fBins << " bins over +-"
            << options.fHalfWidth << " m) to " << options.fOutput << " (" << std::filesystem::file_size(options.fOutput)
            << " bytes)\n";
}

}  // namespace

CLI::App*
AddOndrelMuonProfileExample(CLI::App& parent, const std::string& name)
{
  auto options = std::make_shared<DensityMapOptions>();
  CLI::App* const command = parent.add_subcommand(
      name, "Write an example density-map file for the histogram muon profile (OndrelMuonProfile)");
  AddOutputOption(*command, options->fOutput, "ROOT file to write");
  auto zenith = std::make_shared<std::string>();
  command->add_option("--zenith", *zenith,
                      "Zeniths of the maps [deg], FROM:TO:2 with even FROM and TO from 60 to 90 "
                      "(default 60:76:2)");
  command
      ->add_option("--bins", options->fBins,
                   "Bins per axis, 2 to " + std::to_string(kMaxBins) +
                       " (up to 592 maps of bins x bins values: about 600 MB and minutes of work at the most)")
      ->capture_default_str();
  command->add_option("--half-width", options->fHalfWidth, "Half-width of the maps [m]")->capture_default_str();
  command->callback([options, zenith] {
    if (!zenith->empty()) {
      const GridText grid = ParseGridText(*zenith, "--zenith");
      if (grid.fGeometric || grid.fStep != 2 || grid.fFrom != std::floor(grid.fFrom) ||
          grid.fTo != std::floor(grid.fTo))
        throw UsageError("--zenith takes FROM:TO:2, the maps being every 2 deg");
      options->fZenithMin = int(grid.fFrom);
      options->fZenithMax = int(grid.fTo);
    }
    Run(*options);
  });
  return command;
}

}  // namespace orvane
