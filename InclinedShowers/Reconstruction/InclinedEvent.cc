/*
 * Checks an event's values before a fit uses them and derives two quantities from its stations:
 * the signal-weighted barycentre and the number of triggered stations. Both pass over dead
 * stations, whereas Validate checks dead ones like the rest and throws at the first bad value.
 */
#include <InclinedShowers/Reconstruction/InclinedEvent.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

std::string
Number(const double value)
{
  // The longest finite result has 24 characters (sign, 17 digits, point, e-308), so 32 hold it; 17
  // digits tell any two doubles apart.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

void
Require(const bool condition, const std::string& what)
{
  if (!condition)
    throw std::invalid_argument("inclined event: " + what);
}

}  // namespace

void
InclinedEvent::Validate() const
{
  const double rightAngle = 2 * std::atan(1.);
  Require(fTheta >= 0 && fTheta < rightAngle, "zenith " + Number(fTheta) + " rad is outside [0, pi/2)");
  Require(std::isfinite(fPhi), "azimuth " + Number(fPhi) + " rad is not finite");
  // NaN in both coordinates stands for an absent core. HasCore and HasTrueCore look at x alone,
  // which is enough only while this rule holds.
  const auto validCore = [](const double x, const double y) {
    return (std::isfinite(x) && std::isfinite(y)) || (std::isnan(x) && std::isnan(y));
  };
  Require(validCore(fCoreX, fCoreY),
          "core (" + Number(fCoreX) + ", " + Number(fCoreY) + ") m is neither finite nor absent");
  Require(validCore(fCoreTrueX, fCoreTrueY),
          "true core (" + Number(fCoreTrueX) + ", " + Number(fCoreTrueY) + ") m is neither finite nor absent");
  Require(std::isfinite(fThreshold) && fThreshold > 0,
          "threshold " + Number(fThreshold) + " VEM is not positive and finite");
  for (std::size_t i = 0; i < fStations.size(); ++i) {
    const InclinedStation& s = fStations[i];
    const std::string where = "station " + std::to_string(i);
    Require(std::isfinite(s.fX) && std::isfinite(s.fY),
            where + ": position (" + Number(s.fX) + ", " + Number(s.fY) + ") m is not finite");
    Require(!s.fTriggered || (std::isfinite(s.fSignal) && s.fSignal >= 0),
            where + ": signal " + Number(s.fSignal) + " VEM of a triggered station is not finite and non-negative");
    Require(!s.fSaturated || s.fTriggered, where + ": a saturated station must be triggered");
  }
}

void
SignalBarycentre(const InclinedEvent& event, double& x, double& y)
{
  double weight = 0, sumX = 0, sumY = 0;
  for (const InclinedStation& s : event.fStations)
    if (s.fActive && s.fTriggered) {
      weight += s.fSignal;
      sumX += s.fSignal * s.fX;
      sumY += s.fSignal * s.fY;
    }
  // The result stays NaN when no station counts or their signals add up to 0. Otherwise signals of
  // 10 and 30 VEM at x = 0 and 1500 m give x = 45000 / 40 = 1125 m.
  x = y = std::numeric_limits<double>::quiet_NaN();
  if (weight > 0) {
    x = sumX / weight;
    y = sumY / weight;
  }
}

std::size_t
CountTriggered(const InclinedEvent& event)
{
  std::size_t n = 0;
  for (const InclinedStation& s : event.fStations)
    n += s.fActive && s.fTriggered;
  return n;
}

}  // namespace tls
