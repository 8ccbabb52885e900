/*
 * Guards option values at two moments: the validator made by Count runs while CLI11 parses,
 * whereas RequireFinite is called by a command on values already parsed.
 */
#include "OptionChecks.h"

#include "UsageError.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvane {

void
RequireFinite(const double value, const std::string& option)
{
  if (!std::isfinite(value))
    throw UsageError(option + " must be a finite number");
}

CLI::Validator
Count(const std::uint64_t least, const std::uint64_t most, const std::string& bound)
{
  const std::string range = "whole number " + std::to_string(least) + " to " + std::to_string(most);
  // Captures by value because the validator outlives this call. CLI11 takes an empty result as
  // acceptance.
  return CLI::Validator(
      [least, most, range, bound](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        // Overflow is let through here to get the clearer message below: 99999999999999999999 is a
        // whole number, merely too large.
        if (!digits || (error != std::errc() && error != std::errc::result_out_of_range) || stop != end)
          return "\"" + text + "\" is not a " + range;
        // The error is tested first, since from_chars leaves value at 0 on overflow.
        if (error == std::errc::result_out_of_range || value > most)
          return text + " is more than " + std::to_string(most) + (bound.empty() ? "" : " (" + bound + ")");
        if (value < least)
          return text + " is less than " + std::to_string(least);
        return std::string();
      },
      range + (bound.empty() ? "" : " (" + bound + ")"));
}

}  // namespace orvane
