#include <InclinedShowers/EMComponent/EMComponentZor.h>

#include <InclinedShowers/EMComponent/ZenithClamp.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/ErrorLogger.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tls {

namespace {

// log10 of the distances [m] where the inner profiles take over and where
// both profiles are frozen.
constexpr double kLogNear = 2;
constexpr double kLogFar = 3.7;
// Scale distance [m] of the outer profiles.
constexpr double kX0 = 2000;
// The asymmetry was fitted up to this zenith [deg].
constexpr double kMaxAsymmetryZenith = 68;

bool
ReadAsymmetry(const utl::Branch& branch)
{
  bool asymmetry = false;
  branch.GetChild("asymmetry").GetData(asymmetry);
  return asymmetry;
}

// The shape shared by both outer profiles.
double
OuterProfile(const double x, const double a, const double c, const double d, const double e)
{
  return a * std::pow(x / kX0, -c) * std::pow(1 + x / kX0, -d) + e;
}

// The profiles at distance x = 10^r [m] for a zenith whose cosine is c,
// each computed once per evaluation by SignalRatio and shared by both
// profiles (the zenith itself chooses the bands of the EM fit).
double
MuonOuter(const double c, const double x)
{
  const double c2 = c * c;
  const double c3 = c2 * c;
  const double c4 = c3 * c;
  const double a = 2.398568 + 66.20959 * c + 137.1171 * c2 - 148.2223 * c3;
  const double cc = 0.6364131 + 0.5880061 * c + 0.004025384 * c2;
  const double d = 4.299209 + 5.668097 * c - 13.45011 * c2 + 11.95753 * c3;
  const double e = -0.006214005 + 0.01735574 * c + 0.03047811 * c2 - 0.3364831 * c3 + 0.3505095 * c4;
  return OuterProfile(x, a, cc, d, e);
}

double
EmOuter(const double theta, const double c, const double x)
{
  const double c2 = c * c;
  const double c3 = c2 * c;
  // The fit was made in two zenith bands for the attenuation (D, E) and in
  // two others for the amplitude and slope (A, C).
  double d = 0;
  double e = 0;
  if (theta < 70 * utl::degree) {
    d = 9.689558 - 13.61415 * c;
    e = 0.008498621 - 0.02592573 * c;
  } else {
    d = 4.028661 + 3.251934 * c + 14.07006 * c2 - 44.65588 * c3;
    e = -0.0007711403 + 0.0006489431 * c;
  }
  double a = 0;
  double cc = 0;
  if (theta < 72 * utl::degree) {
    a = 0.13809 + 85.014 * c - 286.508 * c2 + 252.676 * c3;
    cc = 2.74957 - 13.0478 * c + 23.3996 * c2;
  } else {
    a = 0.3836692 + 9.103229 * c + 27.80868 * c2;
    cc = 1.023005 - 0.1936833 * c;
  }
  return OuterProfile(x, a, cc, d, e);
}

// 10^kLogNear, the distance where the inner profiles meet the outer ones.
double
NearDistance()
{
  static const double distance = std::pow(10., kLogNear);
  return distance;
}

double
MuonInner(const double c, const double x)
{
  const double c2 = c * c;
  const double c3 = c2 * c;
  const double c4 = c3 * c;
  const double a = 265.894 + 7586.829 * c + 34678.2 * c2 + 5973.019 * c3 + 57359.7 * c4;
  constexpr double b = 0.6;
  // The cut-off length is chosen so that the power law meets the outer
  // profile at 100 m.
  const double d0 = NearDistance();
  static const double powerAtNear = std::pow(NearDistance(), -b);
  const double f = MuonOuter(c, d0);
  const double denom = f / (a * powerAtNear);
  const double length = -d0 / std::log(denom);
  return a * std::pow(x, -b) * std::exp(-x / length);
}

double
EmInner(const double theta, const double c, const double x)
{
  const double c2 = c * c;
  const double c3 = c2 * c;
  const double b =
      theta < 72 * utl::degree ? 19.02538 - 145.5794 * c + 372.4824 * c2 - 300.1939 * c3 : 1.072279 - 1.003438 * c;
  // Fixed cut-off length [m]; the amplitude makes it meet the outer profile
  // at 100 m.
  constexpr double length = 300;
  const double d0 = NearDistance();
  static const double cutOffAtNear = std::exp(-NearDistance() / length);
  const double f = EmOuter(theta, c, d0);
  const double a = f / (std::pow(d0, -b) * cutOffAtNear);
  return a * std::pow(x, -b) * std::exp(-x / length);
}

// The relative asymmetry at distance x = 10^r [m]; zenith and shower-plane
// azimuth in degrees.
double
Asymmetry(const double x, const double theta, const double phi)
{
  const double p0 = 2053.5 - 30.1068 * theta;
  const double p1 = 80.258 * (1 - std::erfc((90 - theta - 21.3549) / std::sqrt(11.1303)));
  const double theta2 = theta * theta;
  const double p2 = 0.0526881 - 0.00175893 * theta + 1.52561e-05 * theta2;
  // A Lorentzian in the azimuth on a constant offset.
  const double norm = p0 * (p1 / (utl::kPi * (p1 * p1 + phi * phi)) - p2);
  const double b = 0.492845 * std::cos(-0.281903 * phi * utl::degree);
  return norm / std::pow(1000., b) * std::pow(x, b);
}

}  // namespace

EMComponentZor::EMComponentZor(utl::Branch branch) : fAsymmetry(ReadAsymmetry(branch))
{
  std::ostringstream info;
  info << "\n Option:\n  Azimuthal asymmetry: " << (fAsymmetry ? "On" : "Off");
  ORVANE_INFO(info);
}

double
EMComponentZor::SignalRatio(const double x, const double y, double, const double theta, const double phi)
{
  const double zenith = ClampZenith(theta, GetThetaMin(), GetThetaMax());
  // One projection gives the distance and, where the correction needs it,
  // the azimuth, computed as rPerpendicular and PsiPerpendicular do.
  const ShowerPlanePoint point = ProjectToShowerPlane(x, y, zenith, phi);
  const double distance = std::sqrt(point.fX * point.fX + point.fY * point.fY);

  const double th = zenith / utl::degree;
  const double rlog = std::log10(distance);
  // The cosine of the zenith and the distance 10^r are shared by both
  // profiles (and the correction) instead of being computed in each.
  const double c = std::cos(zenith);
  const double frozen = std::min(rlog, kLogFar);
  const double x10 = rlog < kLogFar ? std::pow(10., rlog) : std::pow(10., kLogFar);

  double meanratio = 0;
  if (rlog < kLogNear)
    meanratio = EmInner(zenith, c, x10) / MuonInner(c, x10);
  else
    meanratio = EmOuter(zenith, c, x10) / MuonOuter(c, x10);

  double asym = 0;
  if (fAsymmetry && th <= kMaxAsymmetryZenith) {
    const double azideg = std::atan2(point.fY, point.fX) * 180 / utl::kPi;
    asym = Asymmetry(frozen == rlog ? x10 : std::pow(10., frozen), th, azideg);
  }

  return (1 + asym) * meanratio;
}

double
EMComponentZor::GetThetaMax()
{
  return 89 * utl::degree;
}

double
EMComponentZor::GetThetaMin()
{
  return 60 * utl::degree;
}

double
EMComponentZor::OuterMuonProfile(const double logDistance, const double theta) const
{
  return MuonOuter(std::cos(theta), std::pow(10., logDistance));
}

double
EMComponentZor::OuterEMProfile(const double logDistance, const double theta) const
{
  return EmOuter(theta, std::cos(theta), std::pow(10., logDistance));
}

double
EMComponentZor::InnerMuonProfile(const double logDistance, const double theta) const
{
  return MuonInner(std::cos(theta), std::pow(10., logDistance));
}

double
EMComponentZor::InnerEMProfile(const double logDistance, const double theta) const
{
  return EmInner(theta, std::cos(theta), std::pow(10., logDistance));
}

double
EMComponentZor::AzimuthalAsymmetry(const double logDistance, const double thetaDegrees, const double psiDegrees) const
{
  return Asymmetry(std::pow(10., logDistance), thetaDegrees, psiDegrees);
}

}  // namespace tls
