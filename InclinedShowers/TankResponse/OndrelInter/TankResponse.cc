// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>

#include <InclinedShowers/ModelRootFile.h>
#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/NoDataForModelException.h>
#include <utl/RegularFile.h>
#include <utl/Units.h>

#include <boost/multi_array.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace OndrelInterTankResponseNS {

namespace {

// The zenith nodes are 2° apart, so 15 of them run from 60° to 60 + 2·14 = 88°, the limits that
// Clamp enforces. Changing one means changing the other.
constexpr int kNZenith = 15;
constexpr int kNDistance = 8;
// These two sizes must equal the last two dimensions of fProbNoTriggerSilent in the header, which
// are written there as plain numbers.
constexpr int kNSilentRows = 16;
constexpr int kMaxSilentMuons = 30;

// The bins of one signal histogram: at least one, at most a trace's NBIN.
int
TraceBinCount(const rootio::Hist1D& histogram, const std::string& name, const std::string& path)
{
  const int nBins = histogram.GetNbinsX();
  // CopyTrace writes without a bounds check into an array of NBIN bins, so this limit keeps it
  // inside.
  if (nBins > TankResponse::NBIN)
    throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has " + std::to_string(nBins) +
                                       " bins, more than the " + std::to_string(TankResponse::NBIN) + " of a trace");
  if (nBins < 1)
    throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has no bins");
  return nBins;
}

// Bins 1 … nBins of a histogram must be finite numbers.
void
RequireFiniteTrace(const rootio::Hist1D& histogram, const int nBins, const std::string& name, const std::string& path)
{
  const std::vector<double>& contents = histogram.GetContents();
  for (int b = 1; b <= nBins; ++b)
    if (!std::isfinite(contents[std::size_t(b)]))
      throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has content " +
                                         std::to_string(contents[std::size_t(b)]) + " in bin " + std::to_string(b));
}

// Every trace is read with the bin width of the first histogram.
void
WarnOfOtherBinWidth(const std::string& path, const std::string& name, const double firstWidth, const double width)
{
  std::ostringstream message;
  message << "histogram " << name << " in " << path << " has bins of another width than the " << firstWidth
          << " VEM of thPmt_60_0_0; every trace is read with bins of " << width << " VEM";
  ORVANE_WARNING(message);
}

// The 15 x 8 histograms of each of muon numbers 1 … `maxMuons`, muon-major
// then zenith-major (zenith nodes from `thetaMinDeg` in steps of 2°), read by
// a few threads at once (rootio::File serves several threads): inflating
// them is most of the model's set-up. One team reads them all, started
// once, so that no thread waits at the end of a muon number while another
// inflates its last histogram. A histogram that cannot be had leaves its
// error in its slot, thrown by the caller in reading order, so that the
// error is that of the first bad histogram as a reading one by one would
// find it.
struct HistogramSlot {
  std::unique_ptr<rootio::Hist1D> fHistogram;
  std::exception_ptr fError;
};

std::vector<HistogramSlot>
ReadAllHistograms(const rootio::File& file, const std::string& path, const unsigned long maxMuons,
                  const int thetaMinDeg)
{
  constexpr std::size_t kPerMuonNumber = std::size_t(kNZenith) * kNDistance;
  std::vector<HistogramSlot> slots(maxMuons * kPerMuonNumber);
  std::atomic<std::size_t> next(0);
  const auto work = [&] {
    for (std::size_t k = next.fetch_add(1); k < slots.size(); k = next.fetch_add(1)) {
      const unsigned long muons = k / kPerMuonNumber + 1;
      const int ze = static_cast<int>(k % kPerMuonNumber) / kNDistance;
      const int rr = static_cast<int>(k % kPerMuonNumber) % kNDistance;
      const std::string name = TankResponse::HistogramName(muons, thetaMinDeg + 2 * ze, rr);
      try {
        slots[k].fHistogram = tls::RequireModelHistogram<rootio::Hist1D, utl::NoDataForModelException>(
            file, name, "ERROR: Histogram " + name + " in " + path + " cannot be read",
            "ERROR: Histogram " + name + " not found in " + path + "\n");
      } catch (...) {
        slots[k].fError = std::current_exception();
      }
    }
  };
  // Up to eight threads: inflating the 960 histograms of the example takes
  // about 12 ms of CPU, and more threads than eight shortened it no more.
  const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1);
  std::vector<std::thread> team;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      team.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads do the work
    }
  }
  work();
  for (std::thread& thread : team)
    thread.join();
  return slots;
}

/// The data file named by a child, relative to the configuration's folder.
std::string
ReadPath(const utl::Branch& model, const std::string& child)
{
  const utl::Branch branch = model.GetChild(child);
  std::string name;
  branch.GetData(name);
  return branch.ResolvePath(name);
}

// Fills pars[0] with the exponent and pars[1] with the constant, so `pars` must point to at least
// two doubles. Values after the second are ignored.
void
ReadTrigger(const utl::Branch& model, const std::string& child, double* const pars)
{
  const utl::Branch branch = model.GetChild(child);
  std::vector<double> values;
  branch.GetData(values);
  if (values.size() < 2)
    throw utl::InvalidConfigurationException(branch.GetLocation() + ": " + child +
                                             " needs the exponent a and the constant b, found " +
                                             std::to_string(values.size()) + " value(s)");
  pars[0] = values[0];
  pars[1] = values[1];
}

}  // namespace

// Signal bin k of the trace of n muons at a node is bin k + 1 of its
// histogram, or beyond that histogram's last bin what the highest lower
// muon number whose histogram reaches bin k + 1 has there, else 0.
struct TankResponse::NodeTraces {
  static constexpr std::size_t kNodes = std::size_t(kNZenith) * kNDistance;

  // [(muons − 1)·kNodes + zenith row·kNDistance + distance column]
  std::vector<std::unique_ptr<rootio::Hist1D>> fHistograms;

  // The values of signal bin k at every node, zenith-major, for n muons.
  void Bin(const unsigned long muons, const std::size_t k, double* const values) const
  {
    for (std::size_t node = 0; node < kNodes; ++node) {
      values[node] = 0;
      for (unsigned long m = muons; m >= 1; --m) {
        const rootio::Hist1D& histogram = *fHistograms[(m - 1) * kNodes + node];
        if (k < std::size_t(histogram.GetNbinsX())) {
          values[node] = histogram.GetContents()[k + 1];
          break;
        }
      }
    }
  }
};

TankResponse::~TankResponse() = default;

std::string
TankResponse::HistogramName(const unsigned long muons, const int thetaDegrees, const int distanceIndex)
{
  std::ostringstream name;
  if (muons == 1)
    name << "thPmt_" << thetaDegrees << '_' << distanceIndex << "_0";
  else
    name << "thConv_" << thetaDegrees << '_' << distanceIndex << "_0_" << muons;
  return name.str();
}

// The curve reaches one half where s^a equals b: with a = 3 and b = 8, a signal of 2 gives 8 / (8
// + 8) = 0.5. PDF calls this only after it has turned away signals ≤ 0.
double
TankResponse::TriggerProbability(const double signal, const double a, const double b)
{
  const double power = std::pow(signal, a);
  if (std::isinf(power))
    return 1;
  return power / (power + b);
}

TankResponse&
TankResponse::GetInstance(const utl::Branch branch)
{
  return tls::OneInstance<TankResponse>(kElementName, branch, [](const utl::Branch& b) { return new TankResponse(b); });
}

std::unique_ptr<tls::VTankResponse>
TankResponse::Create(const utl::Branch& branch)
{
  // The constructor is private, so std::make_unique could not call it. The destructor is private
  // too; the pointer deletes through the virtual destructor of the base class.
  return std::unique_ptr<tls::VTankResponse>(new TankResponse(branch));
}

// Loads both sets whatever the mode, index 0 for data and 1 for simulation; GetSet picks one at
// each query. The configuration children are all read first, so a missing one throws before any
// data file is opened.
TankResponse::TankResponse(const utl::Branch& branch)
{
  branch.GetChild("Simulation").GetData(fSimulationMode);
  const std::string dataPath = ReadPath(branch, "DataFile");
  const std::string silentPath = ReadPath(branch, "DataSilentFile");
  const std::string silentSimPath = ReadPath(branch, "DataSilentSimFile");
  ReadTrigger(branch, "TriggerParameters", fTriggerParameters[0]);
  ReadTrigger(branch, "TriggerSimParameters", fTriggerParameters[1]);

  ReadHistograms(dataPath);
  ReadSilentTable(silentSimPath, 1);
  ReadSilentTable(silentPath, 0);
}

void
TankResponse::ReadHistograms(const std::string& path)
{
  const std::unique_ptr<rootio::File> file =
      tls::OpenModelFile<utl::NoDataForModelException>(path, "ERROR: could not open file " + path);

  boost::multi_array<double, 2> mean(boost::extents[kNZenith][kNDistance]);
  boost::multi_array<double, 2> rms(boost::extents[kNZenith][kNDistance]);
  const double thetaMin = GetThetaMinDeg() * utl::degree;
  const double thetaMax = GetThetaMaxDeg() * utl::degree;
  const double binWidthTolerance = 1e-9;
  double firstWidth = 0;
  std::string firstOtherWidth;
  // Signal bins below this are reached by some histogram of this muon
  // number or a lower one; above it every trace is 0.
  std::size_t reached = 0;

  fOndrelTankModel.reserve(GetMaxMuonNumber());
  std::vector<HistogramSlot> slots = ReadAllHistograms(*file, path, GetMaxMuonNumber(), GetThetaMinDeg());
  auto traces = std::make_unique<NodeTraces>();
  traces->fHistograms.reserve(slots.size());
  for (unsigned long nmu = 1; nmu <= GetMaxMuonNumber(); ++nmu) {
    for (int ze = 0; ze < kNZenith; ++ze) {
      const int thetaDeg = GetThetaMinDeg() + 2 * ze;
      for (int rr = 0; rr < kNDistance; ++rr) {
        const std::string name = HistogramName(nmu, thetaDeg, rr);
        HistogramSlot& slot =
            slots[((nmu - 1) * std::size_t(kNZenith) + std::size_t(ze)) * kNDistance + std::size_t(rr)];
        if (slot.fError)
          std::rethrow_exception(slot.fError);
        traces->fHistograms.push_back(std::move(slot.fHistogram));
        const rootio::Hist1D* const histogram = traces->fHistograms.back().get();

        const int nBins = TraceBinCount(*histogram, name, path);
        const double width = histogram->GetBinWidth(1);
        if (nmu == 1) {
          mean[ze][rr] = histogram->GetMean();
          rms[ze][rr] = histogram->GetRMS();
          if (!std::isfinite(mean[ze][rr]) || !std::isfinite(rms[ze][rr]))
            throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path +
                                               " has no finite mean and RMS (is it empty?)");
          fDS = width;
          if (!(std::isfinite(fDS) && fDS > 0))
            throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path +
                                               " has a first bin of width " + std::to_string(fDS));
        }
        if (firstWidth == 0)
          firstWidth = width;
        else if (firstOtherWidth.empty() && !(std::abs(width - firstWidth) <= binWidthTolerance * firstWidth))
          firstOtherWidth = name;

        RequireFiniteTrace(*histogram, nBins, name, path);
        reached = std::max(reached, std::size_t(nBins));
      }
    }
    // A PDF reads one signal bin of one trace: the spline of each bin is
    // set up when first read, from the histograms, not all 8 × 2860 of
    // them here. Copying every bin of every trace into one array was most
    // of the model's set-up. The bins no histogram reaches are 0 at every
    // node, and so are their splines: they are left out.
    const NodeTraces* const nodeTraces = traces.get();
    fOndrelTankModel.emplace_back(
        thetaMin, thetaMax, std::size_t(kNZenith), GetLogrMin(), GetLogrMax(), std::size_t(kNDistance), reached,
        [nodeTraces, nmu](const std::size_t k, double* const values) { nodeTraces->Bin(nmu, k, values); },
        utl::Spline::eNatural, utl::Spline::eNatural);
    if (nmu == 1) {
      fOndrelAvgTankModel.emplace(thetaMin, thetaMax, GetLogrMin(), GetLogrMax(), mean, utl::Spline::eNatural,
                                  utl::Spline::eNatural);
      fOndrelSigmaTankModel.emplace(thetaMin, thetaMax, GetLogrMin(), GetLogrMax(), rms, utl::Spline::eNatural,
                                    utl::Spline::eNatural);
    }
  }
  fNodeTraces = std::move(traces);
  if (!firstOtherWidth.empty())
    WarnOfOtherBinWidth(path, firstOtherWidth, firstWidth, fDS);
}

void
TankResponse::ReadSilentTable(const std::string& path, const int set)
{
  // Entries not read stay 0 (the CDF is then 1 there): the tables are
  // optional refinements, so a missing or short file only earns a warning.
  std::string reason;
  std::FILE* const file = utl::OpenRegularFileStream(path, reason);
  if (!file) {
    ORVANE_WARNING("cannot open the silent-tank file " + path + " (" + reason +
                   "); its CDF values for up to 30 muons are 1");
    return;
  }
  // 16 rows of 30 muon numbers make 480 records. Reading stops there, at the end of the file, or
  // at the first record that does not parse.
  const int nRecords = kNSilentRows * int(kMaxSilentMuons);
  int records = 0;
  long row = 0;
  long muons = 0;
  double value = 0;
  // Records run over the zenith rows, and within a row over the muon numbers.
  while (records < nRecords && std::fscanf(file, "%ld %ld %lf", &row, &muons, &value) == 3) {
    // Not lenient here: the CDF would answer NaN or infinity.
    if (!std::isfinite(value)) {
      // The stream has no owning object, so it has to be closed by hand before the throw.
      std::fclose(file);
      std::ostringstream what;
      what << "ERROR: the silent-tank file " << path << " holds " << value << " in record " << records + 1
           << " (zenith row " << records / kMaxSilentMuons << ", " << records % kMaxSilentMuons + 1 << " muons)";
      throw utl::NoDataForModelException(what.str());
    }
    // The position in the file decides the cell; the two integers of the record are not consulted.
    // Record index 45 goes to row 45 / 30 = 1 and column 45 % 30 = 15, which is 16 muons.
    fProbNoTriggerSilent[set][records / kMaxSilentMuons][records % kMaxSilentMuons] = value;
    ++records;
  }
  std::fclose(file);
  if (records < nRecords) {
    std::ostringstream message;
    message << "the silent-tank file " << path << " holds " << records << " readable records of " << nRecords
            << "; the entries after them count as 0";
    ORVANE_WARNING(message);
  }
}

// An r of 5000 m has log10 r = 3.7 and becomes 3, and r = 0 gives minus infinity and becomes 2.
// NaN fails every comparison and passes through unchanged, so callers must expect it in `th` and
// `lr`.
void
TankResponse::Clamp(const double theta, const double r, double& th, double& lr) const
{
  th = theta;
  if (th < GetThetaMin())
    th = GetThetaMin();
  if (th > GetThetaMax())
    th = GetThetaMax();
  lr = std::log10(r);
  if (lr < GetLogrMin())
    lr = GetLogrMin();
  if (lr > GetLogrMax())
    lr = GetLogrMax();
}

double
TankResponse::PDF(const double signal, const double theta, const double r, const unsigned long muons) const
{
  double th = 0;
  double lr = 0;
  Clamp(theta, r, th, lr);
  if (muons > GetMaxMuonNumber()) {
    const double mean = muons * (*fOndrelAvgTankModel)(th, lr);
    const double sigma = std::sqrt(double(muons)) * (*fOndrelSigmaTankModel)(th, lr);
    return utl::NormalPDF(signal, mean, sigma);
  }
  if (signal <= 0 || !muons)
    return 0;
  // Only the bin that holds the signal is interpolated: the same number as
  // interpolating the whole trace and reading that bin, without a scratch
  // trace (so concurrent calls share nothing writable).
  const double bin = signal / fDS;
  const std::size_t k = bin < NBIN - 1 ? std::size_t(bin) : std::size_t(NBIN - 1);
  // Bins no histogram reaches are 0 at every node, and so is their spline
  // inside the grid, where (θ, log r) was clamped.
  const OndrelTankModel& model = fOndrelTankModel[muons - 1];
  const double trace = k < model.GetNComponents() ? model.EvaluateComponent(k, th, lr) : 0.;
  const double p = trace * TriggerProbability(signal, fTriggerParameters[GetSet()][0], fTriggerParameters[GetSet()][1]);
  if (p < 0)
    return 0;
  return p;
}

double
TankResponse::CDF(const double threshold, const double theta, const double r, const unsigned long muons) const
{
  double th = 0;
  double lr = 0;
  Clamp(theta, r, th, lr);
  // The limit here is the table's 30 muons, not the 8 of PDF, so from 9 to 30 muons the density is
  // normal while the distribution function still comes from the table.
  if (muons > static_cast<unsigned long>(kMaxSilentMuons)) {
    const double mean = muons * (*fOndrelAvgTankModel)(th, lr);
    const double sigma = std::sqrt(double(muons)) * (*fOndrelSigmaTankModel)(th, lr);
    return utl::NormalCDF(threshold, mean, sigma);
  }
  if (!muons)
    return 1;
  const double thetaDeg = th / utl::degree;
  // Bands are 2° wide and centred on the nodes: 60° gives 0.5 and row 0, 61° gives row 1, and 88°
  // gives 14.5 and row 14.
  const double row = (thetaDeg - 59) / 2;
  // Written as a negation so that a NaN zenith is caught before the cast to int, which would be
  // undefined for it.
  if (!(row >= 0 && row < kNSilentRows))
    return std::numeric_limits<double>::quiet_NaN();
  return 1 - fProbNoTriggerSilent[GetSet()][int(row)][muons - 1];
}

double
TankResponse::Mean(const double theta, const double r, const unsigned long muons) const
{
  double th = 0;
  double lr = 0;
  Clamp(theta, r, th, lr);
  return muons * (*fOndrelAvgTankModel)(th, lr);
}

// Variances of independent muons add, so the width grows with the square root of their number: 4
// muons give twice the one-muon RMS.
double
TankResponse::StDev(const double theta, const double r, const unsigned long muons) const
{
  double th = 0;
  double lr = 0;
  Clamp(theta, r, th, lr);
  return std::sqrt(double(muons)) * (*fOndrelSigmaTankModel)(th, lr);
}

double
TankResponse::GetThetaMin() const
{
  return GetThetaMinDeg() * utl::degree;
}

double
TankResponse::GetThetaMax() const
{
  return GetThetaMaxDeg() * utl::degree;
}

double
TankResponse::GetRadiusMin() const
{
  return std::pow(10., GetLogrMin());
}

double
TankResponse::GetRadiusMax() const
{
  return std::pow(10., GetLogrMax());
}

}  // namespace OndrelInterTankResponseNS
