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

}  // namespace orvane

#endif
