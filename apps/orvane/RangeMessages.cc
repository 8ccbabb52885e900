// SPDX-License-Identifier: BSD-3-Clause
#include "RangeMessages.h"

#include "Table.h"

#include <tls/ModelRegistry.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Units.h>

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

// The histogram model interpolates its density maps within this distance
// from the core along both shower-plane axes and extrapolates beyond
// (InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h).
constexpr double kMapEdge = 3950;

}  // namespace

std::string
OutsideRangeMessage(const std::string& quantity, const std::string& value, const double low, const double high,
                    const std::string& unit, const std::string& model, const char* const which)
{
  return quantity + " " + value + " " + unit + " is outside the range " + ShortNumber(low, 6) + " to " +
         ShortNumber(high, 6) + " " + unit + " of " + model + (which ? ", which " + std::string(which) : "");
}

MuonProfileExtent::MuonProfileExtent(tls::MuonProfile& profile, const utl::Branch& element) :
  fParametric(profile.GetModel() == tls::MuonProfile::eParametric)
{
  // Read only for the parametric model; otherwise fRadiusMax stays 0 and Beyond doesn't use it.
  if (fParametric)
    element.GetChild("radiusMax").GetData(fRadiusMax);
}

std::string
MuonProfileExtent::Beyond(tls::MuonProfile& profile, const double x, const double y, const double theta,
                          const double phi) const
{
  if (fParametric) {
    // The parametric model projects with the zenith it is given.
    if (tls::rPerpendicular(x, y, theta, phi) > fRadiusMax)
      return "beyond its radiusMax of " + ShortNumber(fRadiusMax, 6) + " m in the shower plane";
    return "";
  }
  // The projection below uses the zenith held within the profile's limits, so a shower outside
  // them is tested as one at the nearest limit.
  const double clamped = std::min(std::max(theta, profile.GetThetaMin()), profile.GetThetaMax());
  const double r = tls::rPerpendicular(x, y, clamped, phi);
  // Turns the angle so that the direction given by GetBpsi falls at pi/2, on the y' axis: a
  // station there has r * cos(zeta) = 0 and r * sin(zeta) = r.
  const double zeta = tls::PsiPerpendicular(x, y, clamped, phi) - tls::GetBpsi(clamped, phi) + utl::kPiOver2;
  // The maps cover a square, not a circle, so each axis is tested by itself. A station at r = 5000
  // m is inside at zeta = 45 deg (about 3536 m along both axes) but beyond at zeta = 0. The edge
  // itself counts as beyond.
  if (std::abs(r * std::cos(zeta)) >= kMapEdge || std::abs(r * std::sin(zeta)) >= kMapEdge)
    return "beyond its density maps (" + ShortNumber(kMapEdge, 6) + " m from the core along x' or y')";
  return "";
}

std::string
ExtrapolatedStationMessage(const std::string& x, const std::string& y, const std::string& beyond,
                           const std::string& model)
{
  const tls::ModelDescriptor* const descriptor = tls::FindModel(tls::ModelFamily::eMuonProfile, model);
  // For a model that isn't in the registry, or one with no text for distance, the sentence ends at
  // the model's name.
  const char* const what = descriptor ? descriptor->fOutside.fDistance : nullptr;
  return "station (" + x + ", " + y + ") m lies " + beyond + ": " + model + (what ? " " + std::string(what) : "");
}

}  // namespace orvane
