/*
 * Describes the signal of a given number of muons by a normal distribution and answers its
 * density, cumulative probability, mean and width. The constructor stores the vertical track
 * length and two coefficient lists, which the const queries only read. Each query recomputes mean
 * and width through CalculateAverageAndSigma, so nothing is cached between calls. PDF and CDF test
 * the width before using it, as the formula can yield zero or less.
 */
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <tls/TankGeometry.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace SimpleTankResponseNS {

namespace {

// Shortest lists accepted: the formulas read p[0] to p[5] and q[0] to q[4] through raw pointers
// with no bounds check, so a longer polynomial needs a higher count here.
constexpr std::size_t kMeanParameters = 6;
constexpr std::size_t kSigmaParameters = 5;
// Converts the track-length variance [m²] into the relative signal width.
constexpr double kSigmaScale = 0.2586220925184235;

// Surplus values are kept but not read, while a short list throws during construction, so no model
// with missing coefficients comes into being.
std::vector<double>
ReadParameters(const utl::Branch& model, const std::string& child, const std::size_t needed)
{
  const utl::Branch branch = model.GetChild(child);
  std::vector<double> values;
  branch.GetData(values);
  if (values.size() < needed)
    throw utl::InvalidConfigurationException(branch.GetLocation() + ": " + child + " needs " + std::to_string(needed) +
                                             " values, found " + std::to_string(values.size()));
  return values;
}

}  // namespace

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

TankResponse::TankResponse(const utl::Branch& branch) :
  fVerticalTankTrackLength(tls::TankMeanTrackLength(0)),
  fParMean(ReadParameters(branch, "ParameterMean", kMeanParameters)),
  fParSigma(ReadParameters(branch, "ParameterSigma", kSigmaParameters))
{}

void
TankResponse::CalculateAverageAndSigma(double& mean, double& sigma, const double theta, const unsigned long muons) const
{
  const double trackLength = tls::TankMeanTrackLength(theta);
  // Relative to a vertical muon: at theta 0 the ratio is 1 and the uncorrected mean equals the
  // muon count.
  mean = trackLength / fVerticalTankTrackLength * muons;

  // The correction stops changing with the count at 10 while the mean itself keeps scaling: 25
  // muons are corrected as 10 but still multiply the track ratio by 25.
  const double nmuWithCut = std::min(muons, 10UL);
  const double* const p = fParMean.data();
  // Coefficients by degree, the theta term before the muon term at each.
  const double meanCorrection =
      p[0] + theta * (p[1] + theta * (p[3] + theta * p[5])) + nmuWithCut * (p[2] + nmuWithCut * p[4]);
  mean = (1 + meanCorrection) * mean;

  // The width coefficients take degrees, whereas the mean correction above takes theta in radians.
  const double th = theta / utl::degree;
  const double* const q = fParSigma.data();
  const double trackMoment2 = q[0] + th * (q[1] + th * (q[2] + th * (q[3] + th * q[4])));
  const double trackSigma2 = trackMoment2 - trackLength * trackLength;
  sigma = std::sqrt(double(muons)) * kSigmaScale * trackSigma2;
}

double
TankResponse::PDF(const double signal, const double theta, const double /*r*/, const unsigned long muons) const
{
  double mean = 0;
  double sigma = 0;
  CalculateAverageAndSigma(mean, sigma, theta, muons);
  // A NaN width (NaN zenith) stays NaN rather than passing for "no spread".
  if (sigma <= 0)
    return 0;
  return utl::NormalPDF(signal, mean, sigma);
}

double
TankResponse::CDF(const double threshold, const double theta, const double /*r*/, const unsigned long muons) const
{
  double mean = 0;
  double sigma = 0;
  CalculateAverageAndSigma(mean, sigma, theta, muons);
  // With no muons the mean is 0, so a threshold of 0 gives 1 and -0.1 gives 0.
  if (sigma <= 0)
    return threshold >= mean ? 1 : 0;
  return utl::NormalCDF(threshold, mean, sigma);
}

double
TankResponse::Mean(const double theta, const double /*r*/, const unsigned long muons) const
{
  double mean = 0;
  double sigma = 0;
  CalculateAverageAndSigma(mean, sigma, theta, muons);
  return mean;
}

double
TankResponse::StDev(const double theta, const double /*r*/, const unsigned long muons) const
{
  double mean = 0;
  double sigma = 0;
  CalculateAverageAndSigma(mean, sigma, theta, muons);
  return sigma;
}

double
TankResponse::GetThetaMin() const
{
  return utl::kPi / 3;
}

double
TankResponse::GetThetaMax() const
{
  return 88 * utl::degree;
}

double
TankResponse::GetRadiusMin() const
{
  return 0;
}

double
TankResponse::GetRadiusMax() const
{
  return std::numeric_limits<double>::max();
}

}  // namespace SimpleTankResponseNS
