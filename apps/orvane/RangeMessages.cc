// SPDX-License-Identifier: BSD-3-Clause
#include "RangeMessages.h"

#include "Table.h"

namespace orvane {

std::string
OutsideRangeMessage(const std::string& quantity, const std::string& value, const double low, const double high,
                    const std::string& unit, const std::string& model, const char* const which)
{
  return quantity + " " + value + " " + unit + " is outside the range " + ShortNumber(low, 6) + " to " +
         ShortNumber(high, 6) + " " + unit + " of " + model + (which ? ", which " + std::string(which) : "");
}

}  // namespace orvane
