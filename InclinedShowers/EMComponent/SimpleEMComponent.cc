// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/EMComponent/SimpleEMComponent.h>

#include <InclinedShowers/EMComponent/ZenithClamp.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <cmath>

namespace tls {

namespace {

// Beyond this shower-plane distance [m] the fit has no stations; the ratio
// is held at its value there.
constexpr double kMaxDistance = 4000;

}  // namespace

SimpleEMComponent::SimpleEMComponent(utl::Branch /*branch*/) {}

double
SimpleEMComponent::SignalRatio(const double x, const double y, double, const double theta, const double phi)
{
  const double zenith = ClampZenith(theta, GetThetaMin(), GetThetaMax());
  double r = rPerpendicular(x, y, zenith, phi);
  if (r > kMaxDistance)
    r = kMaxDistance;

  const double t = zenith / utl::degree;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double b = -28.6294 + 1.13353 * t - 0.014913 * t2 + 6.53067e-05 * t3;
  const double c = 3.17347 * b + 0.204301;
  // At 60° and r = 1000 m, b ≈ -0.198, c ≈ -0.425 and rp ≈ 166, so the ratio is about 0.336.
  const double rp = std::exp(24.0906 - 0.313028 * t) - 495.571 + 11.5072 * t - 0.0642068 * t2;
  return c + rp / r - b * std::log10(r);
}

double
SimpleEMComponent::GetThetaMax()
{
  return 89 * utl::degree;
}

double
SimpleEMComponent::GetThetaMin()
{
  return 60 * utl::degree;
}

}  // namespace tls
