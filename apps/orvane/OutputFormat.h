// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_OUTPUTFORMAT_H
#define APPS_ORVANE_OUTPUTFORMAT_H

// The formats of a subcommand's results: text, tsv and JSON.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <iosfwd>

namespace orvane {

enum class Format { eText, eTsv, eJson };

/// Declares --format text|tsv|json (default text) and its shorthand --json.
void AddFormatOption(CLI::App& command, Format& format);

/// Prints `json` with two-space indentation and a final newline.
void PrintJson(std::ostream& out, const nlohmann::ordered_json& json);

/// An angle [rad] in degrees for printing: the shortest decimal number that
/// gives back the same radians when multiplied by utl::degree, so that a
/// zenith configured as 60 deg is printed as 60, not 59.99999999999999.
double Degrees(double radians);

/// A value of a model's range for JSON: null where the range is unbounded
/// (an infinity, or the largest double a model states for "no limit").
nlohmann::ordered_json RangeLimit(double value);

}  // namespace orvane

#endif
