// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/InclinedEvent.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

std::string
Number(const double value)
{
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
  Require(std::isfinite(fCoreX) && std::isfinite(fCoreY),
          "core (" + Number(fCoreX) + ", " + Number(fCoreY) + ") m is not finite");
  Require(std::isfinite(fThreshold) && fThreshold > 0,
          "threshold " + Number(fThreshold) + " VEM is not positive and finite");
  for (std::size_t i = 0; i < fStations.size(); ++i) {
    const InclinedStation& s = fStations[i];
    const std::string where = "station " + std::to_string(i);
    Require(std::isfinite(s.fX) && std::isfinite(s.fY),
            where + ": position (" + Number(s.fX) + ", " + Number(s.fY) + ") m is not finite");
    Require(!s.fTriggered || (std::isfinite(s.fSignal) && s.fSignal >= 0),
            where + ": signal " + Number(s.fSignal) + " VEM of a triggered station is not finite and non-negative");
  }
}

}  // namespace tls
