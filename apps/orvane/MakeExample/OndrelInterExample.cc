// orvane make-example ondrel-inter: writes
// the data files of the interpolated tank response model
// ("OndrelInterTankResponse"):
//
//   ondrel-inter-signals.root     thPmt_<θ>_<rr>_0 and thConv_<θ>_<rr>_0_<n>
//                                 for θ = 60°, 62°, …, 88°, rr = 0 … 7 and
//                                 n = 2 … 8 (960 TH1D)
//   ondrel-inter-silent.txt       the silent-tank table of the data set
//   ondrel-inter-silent-sim.txt   the same for the simulation set
//
// The tank physics: muons cross the water cylinder of tls::kTankRadius and
// tls::kTankHeight on parallel straight tracks at zenith θ, uniformly over
// the area the tank shows them. A track of length L gives L / H VEM (a
// vertical through-going muon is 1 VEM), spread by photoelectron statistics
// with σ² = S / N with N photoelectrons per VEM. The n-muon signal is the
// n-fold convolution of the one-muon signal before the spread (photoelectron
// numbers add up). Nothing here depends on the distance from the shower axis,
// so the 8 distance nodes carry the same histograms.
//
// Each histogram holds the signal density [1/VEM] in bins of --bin-width VEM
// up to 6σ past the largest signal (at most 2860 bins); its stored sums give
// the exact mean and RMS. The silent-tank value of zenith row p (60 + 2p
// degrees; row 15 is 90°) and n = 1 … 30 muons is the probability that the
// trigger curve s^a / (s^a + b) of that set does not fire.

#include "Commands.h"
#include "Messages.h"
#include "OptionChecks.h"
#include "Table.h"
#include "UsageError.h"

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <tls/TankGeometry.h>
#include <utl/AtomicFile.h>
#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

namespace {

struct Settings {
  std::string outputDir = ".";
  double binWidth = 0.05;  // VEM
  double photoelectronsPerVEM = 95;
  int samplesPerAxis = 500;  // tracks per side of the sampling grid
  std::vector<double> trigger = {3.5, 5};
  std::vector<double> triggerSim = {3.5, 4};
};

constexpr int kMaxBins = 2860;
constexpr double kFineStep = 0.02;  // VEM, of the unsmeared signal
constexpr int kMaxSilentMuons = 30;

/// Probability masses of the unsmeared one-muon signal L/H on a grid of
/// kFineStep VEM (mass i at (i + ½)·kFineStep).
std::vector<double>
OneMuonSignal(const double theta, const int samplesPerAxis)
{
  const double half = tls::kTankRadius + tls::kTankHeight;
  std::vector<double> mass;
  double total = 0;
  // Midpoint rule over a square that covers the tank's shadow.
  for (int i = 0; i < samplesPerAxis; ++i)
    for (int j = 0; j < samplesPerAxis; ++j) {
      const double u = -half + (i + 0.5) * 2 * half / samplesPerAxis;
      const double v = -half + (j + 0.5) * 2 * half / samplesPerAxis;
      const double length = tls::TankChordLength(theta, u, v);
      if (length <= 0)
        continue;
      const std::size_t bin = std::size_t(length / tls::kTankHeight / kFineStep);
      if (bin >= mass.size())
        mass.resize(bin + 1, 0.);
      mass[bin] += 1;
      total += 1;
    }
  for (double& m : mass)
    m /= total;
  return mass;
}

std::vector<double>
Convolve(const std::vector<double>& a, const std::vector<double>& b)
{
  // Masses at (i + ½)δ and (j + ½)δ add to (i + j + 1)δ: the lower edge of
  // fine bin i + j + 1, taken as its centre (a half-step shift per fold,
  // well below the histogram bins).
  std::vector<double> c(a.size() + b.size(), 0.);
  const double* const pa = a.data();
  const double* const pb = b.data();
  const std::size_t nb = b.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (pa[i] != 0) {
      double* const out = c.data() + i + 1;
      for (std::size_t j = 0; j < nb; ++j)
        out[j] += pa[i] * pb[j];
    }
  return c;
}

double
Smear(const Settings& settings, const double signal)
{
  return std::sqrt(std::max(signal, 1e-6) / settings.photoelectronsPerVEM);
}

double
Trigger(const double signal, const std::vector<double>& pars)
{
  return signal > 0 ? OndrelInterTankResponseNS::TankResponse::TriggerProbability(signal, pars[0], pars[1]) : 0;
}

/// The histogram of the smeared signal of the fine masses `mass`.
rootio::Hist1D
MakeHistogram(const Settings& settings, const std::string& name, const std::vector<double>& mass)
{
  double largest = 0;
  for (std::size_t i = 0; i < mass.size(); ++i)
    if (mass[i] > 0)
      largest = (i + 0.5) * kFineStep;
  const double reach = largest + 6 * Smear(settings, largest);
  const int nBins = std::min(kMaxBins, int(std::ceil(reach / settings.binWidth)));
  const double width = settings.binWidth;
  rootio::Hist1D histogram(name, name, nBins, 0, nBins * width);
  std::vector<double> content(std::size_t(nBins) + 2, 0.);
  double sum = 0;
  double sumX = 0;
  double sumX2 = 0;
  for (std::size_t i = 0; i < mass.size(); ++i) {
    if (mass[i] <= 0)
      continue;
    const double s = (i + 0.5) * kFineStep;
    const double sigma = Smear(settings, s);
    sum += mass[i];
    sumX += mass[i] * s;
    sumX2 += mass[i] * (s * s + sigma * sigma);
    const int first = std::max(1, int((s - 6 * sigma) / width) + 1);
    const int last = std::min(nBins, int((s + 6 * sigma) / width) + 1);
    for (int b = first; b <= last; ++b) {
      const double low = (b - 1) * width;
      // Photoelectron numbers are not negative: the spread below 0 is in bin 1.
      const double below = b == 1 ? 0 : utl::NormalCDF(low, s, sigma);
      const double probability = utl::NormalCDF(low + width, s, sigma) - below;
      content[std::size_t(b)] += mass[i] * probability;
    }
  }
  for (int b = 1; b <= nBins; ++b)
    histogram.SetBinContent(b, content[std::size_t(b)] / width);
  histogram.SetEntries(1e6);
  histogram.SetTsumw(sum);
  histogram.SetTsumw2(sum * sum / 1e6);
  histogram.SetTsumwx(sumX);
  histogram.SetTsumwx2(sumX2);
  return histogram;
}

/// Probability that the trigger does not fire for the fine masses `mass`,
/// the spread taken into account by 3-point Gauss–Hermite quadrature.
double
NoTriggerProbability(const Settings& settings, const std::vector<double>& mass, const std::vector<double>& pars)
{
  double p = 0;
  for (std::size_t i = 0; i < mass.size(); ++i) {
    if (mass[i] <= 0)
      continue;
    const double s = (i + 0.5) * kFineStep;
    const double offset = std::sqrt(3.) * Smear(settings, s);
    const double fires = 2. / 3 * Trigger(s, pars) + 1. / 6 * (Trigger(s - offset, pars) + Trigger(s + offset, pars));
    p += mass[i] * (1 - fires);
  }
  return p;
}

// A trigger curve s^a / (s^a + b) that is a probability.
bool
IsTriggerCurve(const std::vector<double>& pars)
{
  return pars.size() == 2 && std::isfinite(pars[0]) && std::isfinite(pars[1]) && pars[1] >= 0;
}

// The tracks of the sampling grid, tracks² per zenith, bound the time.
constexpr int kMinTracks = 10;
constexpr int kMaxTracks = 10000;
constexpr double kMaxPhotoelectrons = 1e6;

void
Generate(const Settings& settings)
{
  // Before any file is touched.
  if (!(settings.binWidth > 0) || !std::isfinite(settings.binWidth))
    throw UsageError("--bin-width must be a positive number of VEM");
  if (!(settings.photoelectronsPerVEM > 0 && settings.photoelectronsPerVEM <= kMaxPhotoelectrons))
    throw UsageError("--pe-per-vem must be a positive number up to " + FormatNumber(kMaxPhotoelectrons));
  if (settings.samplesPerAxis < kMinTracks || settings.samplesPerAxis > kMaxTracks)
    throw UsageError("--tracks must be a whole number from " + std::to_string(kMinTracks) + " to " +
                     std::to_string(kMaxTracks) + " (time)");
  if (!IsTriggerCurve(settings.trigger) || !IsTriggerCurve(settings.triggerSim))
    throw UsageError("--trigger and --trigger-sim take two finite values, a and b ≥ 0");
  std::filesystem::create_directories(settings.outputDir);
  // Each file is written beside its place and renamed when all three are
  // complete, one right after the other.
  const std::string rootPath = settings.outputDir + "/ondrel-inter-signals.root";
  rootio::Writer writer(rootPath, rootio::Writer::kZlib);
  utl::AtomicFile silentFiles[2] = {utl::AtomicFile(settings.outputDir + "/ondrel-inter-silent.txt"),
                                    utl::AtomicFile(settings.outputDir + "/ondrel-inter-silent-sim.txt")};
  std::ostringstream silent[2];
  for (auto& out : silent)
    out << std::setprecision(10);
  const auto noTrigger = [&](const std::vector<double>& folded, const std::vector<double>& pars) {
    const double p = NoTriggerProbability(settings, folded, pars);
    if (!std::isfinite(p))
      throw std::runtime_error("the silent-tank probability comes out as " + FormatNumber(p) + "; no file was changed");
    return p;
  };

  for (int p = 0; p < 16; ++p) {
    const int thetaDeg = 60 + 2 * p;
    const std::vector<double> one = OneMuonSignal(thetaDeg * utl::degree, settings.samplesPerAxis);
    std::vector<double> folded = one;
    for (int nmu = 1; nmu <= kMaxSilentMuons; ++nmu) {
      if (nmu > 1)
        folded = Convolve(folded, one);
      if (p < 15 && nmu <= 8) {
        const rootio::Hist1D prototype =
            MakeHistogram(settings, OndrelInterTankResponseNS::TankResponse::HistogramName(nmu, thetaDeg, 0), folded);
        for (int rr = 0; rr < 8; ++rr) {
          rootio::Hist1D histogram = prototype;
          histogram.SetName(OndrelInterTankResponseNS::TankResponse::HistogramName(nmu, thetaDeg, rr));
          writer.Write(histogram);
        }
      }
      silent[0] << thetaDeg << ' ' << nmu << ' ' << noTrigger(folded, settings.trigger) << '\n';
      silent[1] << thetaDeg << ' ' << nmu << ' ' << noTrigger(folded, settings.triggerSim) << '\n';
    }
  }
  for (int set = 0; set < 2; ++set)
    silentFiles[set].Write(silent[set].str());
  writer.Close();
  for (utl::AtomicFile& file : silentFiles)
    file.Commit();
  Message() << "orvane: wrote " << rootPath << " (960 TH1D, " << std::filesystem::file_size(rootPath)
            << " bytes) and the silent-tank tables " << settings.outputDir << "/ondrel-inter-silent.txt and "
            << settings.outputDir << "/ondrel-inter-silent-sim.txt (480 lines each)\n";
}

}  // namespace

CLI::App*
AddOndrelInterExample(CLI::App& parent, const std::string& name)
{
  auto settings = std::make_shared<Settings>();
  CLI::App* command =
      parent.add_subcommand(name, "Write the example data files of the interpolated tank response model");
  command->add_option("-o,--output", settings->outputDir, "Folder of the three files")->capture_default_str();
  command->add_option("--bin-width", settings->binWidth, "Histogram bin width [VEM]")->capture_default_str();
  command->add_option("--pe-per-vem", settings->photoelectronsPerVEM, "Photoelectrons per VEM, at most 1e6")
      ->capture_default_str();
  command->add_option("--tracks", settings->samplesPerAxis, "Tracks per side of the sampling grid")
      ->capture_default_str()
      ->check(Count(kMinTracks, kMaxTracks, "time"));
  command->add_option("--trigger", settings->trigger, "Trigger curve a b of the data set")
      ->expected(2)
      ->capture_default_str();
  command->add_option("--trigger-sim", settings->triggerSim, "Trigger curve a b of the simulation set")
      ->expected(2)
      ->capture_default_str();
  command->callback([settings] { Generate(*settings); });
  return command;
}

}  // namespace orvane
