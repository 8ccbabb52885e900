// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_RANGEMESSAGES_H
#define APPS_ORVANE_RANGEMESSAGES_H

// The sentences that say a query lies outside a model's range, worded once
// for the tool's warnings and the Python package's orvane.RangeWarning.

#include <tls/MuonProfile.h>
#include <utl/Branch.h>

#include <string>

namespace orvane {

/// "<quantity> <value> <unit> is outside the range <low> to <high> <unit>
/// of <model>, which <which>" ("zenith 95 deg is outside the range 60 to 88
/// deg of SimpleTankResponse, which evaluates ..."); without ", which …"
/// where `which` is nullptr. `value` is the value's text as the caller shows
/// it; the range is printed with 6 significant digits.
std::string OutsideRangeMessage(const std::string& quantity, const std::string& value, double low, double high,
                                const std::string& unit, const std::string& model, const char* which);

/// Where a muon profile extrapolates the muon number at a station instead
/// of interpolating it: the parametric model beyond its radiusMax in the
/// shower plane, the histogram model beyond its density maps.
class MuonProfileExtent {
 public:
  /// Of `profile`, built from `element` (its radiusMax read once here).
  MuonProfileExtent(tls::MuonProfile& profile, const utl::Branch& element);

  /// Where `profile` extrapolates at the station (x, y) [m] of a shower of
  /// zenith `theta` and azimuth `phi` [rad] ("beyond its radiusMax of 2000 m
  /// in the shower plane"); "" where the station is inside. Both models
  /// clamp the zenith first.
  std::string Beyond(tls::MuonProfile& profile, double x, double y, double theta, double phi) const;

 private:
  bool fParametric;
  double fRadiusMax = 0;
};

/// "station (<x>, <y>) m lies <beyond>: <model> <what it does>", the
/// warning of a station where the model `model` extrapolates.
std::string ExtrapolatedStationMessage(const std::string& x, const std::string& y, const std::string& beyond,
                                       const std::string& model);

}  // namespace orvane

#endif
