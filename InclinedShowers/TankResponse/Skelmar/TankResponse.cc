/*
 * Chooses the signal model by muon count: zero muons are answered directly, 1 to 9 from the
 * convolved densities in fTable, and more from a normal distribution whose mean and spread follow
 * the laws fitted over those densities. The constructor fills fTable once and the queries only
 * read it. The distance r enters none of them.
 */
#include <InclinedShowers/TankResponse/Skelmar/TankResponse.h>

#include <InclinedShowers/TankResponse/InstanceConfiguration.h>
#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <cmath>
#include <string>

namespace SkelmarTankResponseNS {

namespace {

constexpr double kThetaMin = 60 * utl::degree;
constexpr double kThetaMax = 88 * utl::degree;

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

TankResponse::TankResponse(const utl::Branch& branch)
{
  const utl::Branch dataFile = branch.GetChild("DataFile");
  std::string name;
  dataFile.GetData(name);
  // OpenFile appends to the table, so it runs once per object; if it throws, construction fails
  // and no partly filled model remains.
  fTable.OpenFile(dataFile.ResolvePath(name));
}

double
TankResponse::PDF(const double signal, const double theta, const double /*r*/, const unsigned long nmuon) const
{
  if (nmuon == 0)
    return signal == 0 ? 1 : 0;
  // Compared as unsigned long before the cast, so a huge count cannot narrow to an int that looks
  // tabulated.
  if (nmuon <= static_cast<unsigned long>(fTable.GetTableLimit()))
    return fTable.PDF(signal, theta, static_cast<int>(nmuon));
  const double nmu = nmuon;  // the fitted laws take any count; an int would wrap from 2^31 muons
  return utl::NormalPDF(signal, fTable.GetFittedMean(theta, nmu), fTable.GetFittedSigma(theta, nmu));
}

double
TankResponse::CDF(const double signalmin, const double theta, const double /*r*/, const unsigned long nmuon) const
{
  if (nmuon == 0)
    return signalmin >= 0 ? 1 : 0;
  if (nmuon <= static_cast<unsigned long>(fTable.GetTableLimit()))
    return fTable.CDF(signalmin, theta, static_cast<int>(nmuon));
  const double nmu = nmuon;
  return utl::NormalCDF(signalmin, fTable.GetFittedMean(theta, nmu), fTable.GetFittedSigma(theta, nmu));
}

double
TankResponse::Mean(const double theta, const double /*r*/, const unsigned long nmuon) const
{
  if (nmuon == 0)
    return 0;
  if (nmuon <= static_cast<unsigned long>(fTable.GetTableLimit()))
    return fTable.Moment(theta, static_cast<int>(nmuon), 1);
  return fTable.GetFittedMean(theta, static_cast<double>(nmuon));
}

double
TankResponse::StDev(const double theta, const double /*r*/, const unsigned long nmuon) const
{
  if (nmuon == 0)
    return 0;
  if (nmuon <= static_cast<unsigned long>(fTable.GetTableLimit())) {
    const int nmu = static_cast<int>(nmuon);
    // Both moments are interpolated in angle before the subtraction, so the gap between the
    // neighbours' means adds width: halfway between means 1 and 3, each with variance 1, the
    // moments are 2 and 6 and the variance is 2.
    return std::sqrt(fTable.Moment(theta, nmu, 2) - utl::Sqr(fTable.Moment(theta, nmu, 1)));
  }
  // From 10 muons on, the law rests on spreads taken between the 5% and 95% quantiles, while the
  // branch above uses full-range moments.
  return fTable.GetFittedSigma(theta, static_cast<double>(nmuon));
}

double
TankResponse::GetThetaMin() const
{
  return kThetaMin;
}

double
TankResponse::GetThetaMax() const
{
  return kThetaMax;
}

double
TankResponse::GetRadiusMin() const
{
  return 0;
}

double
TankResponse::GetRadiusMax() const
{
  return 5;
}

}  // namespace SkelmarTankResponseNS
