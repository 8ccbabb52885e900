#ifndef APPS_ORVANE_OPTIONCHECKS_H
#define APPS_ORVANE_OPTIONCHECKS_H

// Checks of option values beyond their type: finite numbers and counts.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>

namespace orvane {

/// Throws UsageError "<option> must be a finite number" unless it is.
void RequireFinite(double value, const std::string& option);

/// The check of a count option: the text must be a whole number from
/// `least` to `most`, written with digits only, so that "-3" cannot wrap
/// around to a huge unsigned number and "2.5" or "1e15" are not cut down
/// to a count nobody asked for. Its description, which --help shows, states
/// the range; `bound` says what the upper limit protects (memory, time).
CLI::Validator Count(std::uint64_t least, std::uint64_t most, const std::string& bound = "");

}  // namespace orvane

#endif
