// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_RANGEMESSAGES_H
#define APPS_ORVANE_RANGEMESSAGES_H

// The sentences that say a query lies outside a model's range, worded once
// for the tool's warnings and the Python package's orvane.RangeWarning.

#include <string>

namespace orvane {

/// "<quantity> <value> <unit> is outside the range <low> to <high> <unit>
/// of <model>, which <which>" ("zenith 95 deg is outside the range 60 to 88
/// deg of SimpleTankResponse, which evaluates ..."); without ", which …"
/// where `which` is nullptr. `value` is the value's text as the caller shows
/// it; the range is printed with 6 significant digits.
std::string OutsideRangeMessage(const std::string& quantity, const std::string& value, double low, double high,
                                const std::string& unit, const std::string& model, const char* which);

}  // namespace orvane

#endif
