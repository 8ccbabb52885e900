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

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>

namespace OndrelInterTankResponseNS {

namespace {

constexpr int kNZenith = 15;
constexpr int kNDistance = 8;
constexpr int kNSilentRows = 16;
constexpr int kMaxSilentMuons = 30;

// The bins of one signal histogram: at least one, at most a trace's NBIN.
int
TraceBinCount(const rootio::Hist1D& histogram, const std::string& name, const std::string& path)
{
  const int nBins = histogram.GetNbinsX();
  if (nBins > TankResponse::NBIN)
    throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has " + std::to_string(nBins) +
                                       " bins, more than the " + std::to_string(TankResponse::NBIN) + " of a trace");
  if (nBins < 1)
    throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has no bins");
  return nBins;
}

// Bins 1 … nBins of the histogram of zenith row `ze` and distance column
// `rr` into the traces of one muon number, each a finite number.
void
CopyTrace(const rootio::Hist1D& histogram, const int nBins, const std::string& name, const std::string& path,
          const int ze, const int rr, boost::multi_array<double, 3>& traces)
{
  for (int b = 1; b <= nBins; ++b) {
    const double content = histogram.GetBinContent(b);
    if (!std::isfinite(content))
      throw utl::NoDataForModelException("ERROR: Histogram " + name + " in " + path + " has content " +
                                         std::to_string(content) + " in bin " + std::to_string(b));
    traces.data()[(std::size_t(b - 1) * kNZenith + std::size_t(ze)) * kNDistance + std::size_t(rr)] = content;
  }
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

/// The data file named by a child, relative to the configuration's folder.
std::string
ReadPath(const utl::Branch& model, const std::string& child)
{
  const utl::Branch branch = model.GetChild(child);
  std::string name;
  branch.GetData(name);
  return branch.ResolvePath(name);
}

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
  return std::unique_ptr<tls::VTankResponse>(new TankResponse(branch));
}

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

  // Bins beyond a histogram's end keep what a lower muon number left there.
  boost::multi_array<double, 3> traces(boost::extents[NBIN][kNZenith][kNDistance]);
  boost::multi_array<double, 2> mean(boost::extents[kNZenith][kNDistance]);
  boost::multi_array<double, 2> rms(boost::extents[kNZenith][kNDistance]);
  const double thetaMin = GetThetaMinDeg() * utl::degree;
  const double thetaMax = GetThetaMaxDeg() * utl::degree;
  const double binWidthTolerance = 1e-9;
  double firstWidth = 0;
  std::string firstOtherWidth;

  fOndrelTankModel.reserve(GetMaxMuonNumber());
  for (unsigned long nmu = 1; nmu <= GetMaxMuonNumber(); ++nmu) {
    for (int ze = 0; ze < kNZenith; ++ze) {
      const int thetaDeg = GetThetaMinDeg() + 2 * ze;
      for (int rr = 0; rr < kNDistance; ++rr) {
        const std::string name = HistogramName(nmu, thetaDeg, rr);
        const std::unique_ptr<rootio::Hist1D> histogram =
            tls::RequireModelHistogram<rootio::Hist1D, utl::NoDataForModelException>(
                *file, name, "ERROR: Histogram " + name + " in " + path + " cannot be read",
                "ERROR: Histogram " + name + " not found in " + path + "\n");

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

        CopyTrace(*histogram, nBins, name, path, ze, rr, traces);
      }
    }
    fOndrelTankModel.emplace_back(thetaMin, thetaMax, GetLogrMin(), GetLogrMax(), traces, utl::Spline::eNatural,
                                  utl::Spline::eNatural);
    if (nmu == 1) {
      fOndrelAvgTankModel.emplace(thetaMin, thetaMax, GetLogrMin(), GetLogrMax(), mean, utl::Spline::eNatural,
                                  utl::Spline::eNatural);
      fOndrelSigmaTankModel.emplace(thetaMin, thetaMax, GetLogrMin(), GetLogrMax(), rms, utl::Spline::eNatural,
                                    utl::Spline::eNatural);
    }
  }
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
  const int nRecords = kNSilentRows * int(kMaxSilentMuons);
  int records = 0;
  long row = 0;
  long muons = 0;
  double value = 0;
  // Records run over the zenith rows, and within a row over the muon numbers.
  while (records < nRecords && std::fscanf(file, "%ld %ld %lf", &row, &muons, &value) == 3) {
    // Not lenient here: the CDF would answer NaN or infinity.
    if (!std::isfinite(value)) {
      std::fclose(file);
      std::ostringstream what;
      what << "ERROR: the silent-tank file " << path << " holds " << value << " in record " << records + 1
           << " (zenith row " << records / kMaxSilentMuons << ", " << records % kMaxSilentMuons + 1 << " muons)";
      throw utl::NoDataForModelException(what.str());
    }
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
  const double p = fOndrelTankModel[muons - 1].EvaluateComponent(k, th, lr) *
                   TriggerProbability(signal, fTriggerParameters[GetSet()][0], fTriggerParameters[GetSet()][1]);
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
  if (muons > static_cast<unsigned long>(kMaxSilentMuons)) {
    const double mean = muons * (*fOndrelAvgTankModel)(th, lr);
    const double sigma = std::sqrt(double(muons)) * (*fOndrelSigmaTankModel)(th, lr);
    return utl::NormalCDF(threshold, mean, sigma);
  }
  if (!muons)
    return 1;
  const double thetaDeg = th / utl::degree;
  const double row = (thetaDeg - 59) / 2;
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
