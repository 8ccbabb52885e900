// SPDX-License-Identifier: BSD-3-Clause
#include "CommandSupport.h"

#include "LibraryOutput.h"

#include <utl/Reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace orvane {

namespace {

// Turns option text into a finite double; ParseGridText sends each of its three parts through
// here. std::stod stops at the first character it can't use, so `end` is compared with the full
// length: "3deg" leaves end at 1 and is refused. Empty text and "1e999" make stod throw, which
// sets end back to 0 and so gives the same UsageError; "inf" and "nan" parse but fail the isfinite
// test.
double
ParseNumber(const std::string& text, const std::string& option)
{
  std::size_t end = 0;
  double value = 0;
  try {
    value = std::stod(text, &end);
  } catch (const std::exception&) {
    end = 0;
  }
  if (end == 0 || end != text.size() || !std::isfinite(value))
    throw UsageError(option + ": \"" + text + "\" is not a finite number");
  return value;
}

}  // namespace

utl::Branch
FindModelElement(const std::string& configFile, const std::string& name)
{
  const utl::Branch top = utl::Reader(configFile).GetTopBranch();
  if (name.empty())
    return top;
  if (const utl::Branch found = utl::FindFirstElement(top, name))
    return found;
  throw UsageError("no element <" + name + "> in " + configFile);
}

// Works on the wording of the message alone: it must start with "unknown " and contain " class: ",
// and whatever follows that marker is taken as the class name. A `command` absent from the table
// gets no list of known models, yet the result is still true.
bool
AddKnownModels(const std::string& command, std::string& message)
{
  struct Family {
    const char* fCommand;
    const char* fWhat;
    std::vector<std::string> fModels;
  };
  // The keys must equal the subcommand names passed as `command`, and the models must equal the
  // class names in the library's messages, because both are compared as plain strings. A new model
  // class has to be added here to appear in the hints.
  static const Family kFamilies[] = {
      {"tank-response",
       "a tank response model",
       {"SimpleTankResponse", "TabularTankResponse", "OndrelInterTankResponse", "SkelmarTankResponse"}},
      {"em-ratio", "an EM component model", {"SimpleEMComponent", "EMComponentZor", "ZeroEMComponent"}},
      {"muon-profile", "a muon profile model", {"ParametricMuonProfile", "OndrelMuonProfile"}},
  };
  const std::string marker = " class: ";
  const auto at = message.find(marker);
  if (message.rfind("unknown ", 0) != 0 || at == std::string::npos)
    return false;
  // Copied out before anything is appended, since the rest of the message would otherwise become
  // part of the name.
  const std::string name = message.substr(at + marker.size());
  for (const Family& family : kFamilies) {
    if (command == family.fCommand) {
      std::string known;
      for (const std::string& model : family.fModels)
        known += (known.empty() ? "" : ", ") + model;
      message += "; " + command + " knows " + known;
    }
  }
  // For example, tank-response given ParametricMuonProfile gains "; ParametricMuonProfile is a
  // muon profile model: use orvane muon-profile".
  for (const Family& family : kFamilies)
    if (command != family.fCommand &&
        std::find(family.fModels.begin(), family.fModels.end(), name) != family.fModels.end())
      message += "; " + name + " is " + family.fWhat + ": use orvane " + family.fCommand;
  return true;
}

nlohmann::ordered_json
ConfigJson(const std::string& configFile, const utl::Branch& element)
{
  nlohmann::ordered_json config;
  config["file"] = configFile;
  config["element"] = element.GetPath();
  return config;
}

// Both options write through the captured reference, so `format` must outlive the parsing of the
// command line. When neither is given it keeps the caller's initial value.
void
AddFormatOption(CLI::App& command, Format& format)
{
  command
      .add_option_function<std::string>(
          "--format",
          [&format](const std::string& name) {
            // The IsMember check below runs before this function, so the final branch is reached
            // only for "text".
            format = name == "json" ? Format::eJson : name == "tsv" ? Format::eTsv : Format::eText;
          },
          "Output format: text (for people), tsv (a header line naming each column with its unit, then "
          "tab-separated values) or json")
      ->check(CLI::IsMember({"text", "tsv", "json"}))
      ->option_text("text|tsv|json");
  command.add_flag_callback(
      "--json", [&format] { format = Format::eJson; }, "The same as --format json");
}

void
AddOutputOption(CLI::App& command, std::string& path, const std::string& description, const std::string& formerNames)
{
  command.add_option("-o,--output", path, description)->option_text("FILE");
  if (!formerNames.empty())
    AddFormerSpelling(command, formerNames, path);
}

void
RequireOutput(const std::string& path)
{
  if (path.empty())
    throw UsageError("-o/--output is required");
}

// Gives one more edge than there are points, edge i lying i − 0.5 steps from the first point.
// Points 0, 5, 10 with step 5 give −2.5, 2.5, 7.5, 12.5; points 1, 10, 100 with factor 10 give
// about 0.316, 3.16, 31.6, 316.
std::vector<double>
Grid::BinEdges() const
{
  std::vector<double> edges;
  const double first = fPoints.empty() ? 0 : fPoints.front();
  for (std::size_t i = 0; i <= fPoints.size(); ++i) {
    const double half = double(i) - 0.5;
    edges.push_back(fGeometric ? first * std::pow(fStep, half) : first + half * fStep);
  }
  return edges;
}

GridText
ParseGridText(const std::string& text, const std::string& option)
{
  const auto first = text.find(':');
  const auto second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
  if (second == std::string::npos)
    throw UsageError(option + ": expected FROM:TO:STEP or FROM:TO:xFACTOR, found \"" + text + "\"");
  GridText grid;
  grid.fFrom = ParseNumber(text.substr(0, first), option);
  grid.fTo = ParseNumber(text.substr(first + 1, second - first - 1), option);
  // Everything after the second colon belongs to the step, so a fourth field as in "0:1:2:3"
  // leaves "2:3", which ParseNumber refuses.
  const std::string last = text.substr(second + 1);
  grid.fGeometric = !last.empty() && last[0] == 'x';
  grid.fStep = ParseNumber(grid.fGeometric ? last.substr(1) : last, option);
  // FROM equal to TO is allowed and yields a single point. A geometric grid needs FROM > 0 and a
  // factor above 1 because ParseGrid divides by FROM and by the logarithm of the factor.
  if (grid.fGeometric ? !(grid.fFrom > 0) || !(grid.fStep > 1) || grid.fTo < grid.fFrom
                      : !(grid.fStep > 0) || grid.fTo < grid.fFrom)
    throw UsageError(
        option +
        (grid.fGeometric ? ": need 0 < FROM ≤ TO and FACTOR > 1 in \"" : ": need FROM ≤ TO and STEP > 0 in \"") + text +
        "\"");
  return grid;
}

Grid
ParseGrid(const std::string& text, const std::string& option, const std::size_t maxPoints)
{
  const GridText parsed = ParseGridText(text, option);
  Grid grid;
  grid.fGeometric = parsed.fGeometric;
  grid.fStep = parsed.fStep;
  // The factor 1 + 1e-12 makes up for rounding just below a whole number of steps. For 0:0.3:0.1
  // the quotient is 2.9999999999999996, which floor alone would cut to 2; with the factor it
  // becomes 3, and adding 1 for FROM itself gives 4 points.
  const double count = std::floor((parsed.fGeometric ? std::log(parsed.fTo / parsed.fFrom) / std::log(parsed.fStep)
                                                     : (parsed.fTo - parsed.fFrom) / parsed.fStep) *
                                  (1 + 1e-12)) +
                       1;
  // Compared as doubles before the conversion to int below, so a huge or infinite count is refused
  // here and never converted.
  if (count > double(maxPoints))
    throw UsageError(option + ": \"" + text + "\" has more than " + std::to_string(maxPoints) + " points");
  for (int i = 0; i < int(count); ++i)
    grid.fPoints.push_back(parsed.fGeometric ? parsed.fFrom * std::pow(parsed.fStep, i)
                                             : parsed.fFrom + i * parsed.fStep);
  return grid;
}

std::string
FormatNumber(const double value)
{
  char buffer[32];
  // std::to_chars without a precision gives the shortest round-trip form whatever the locale. It
  // writes no terminating null, so the string is built up to result.ptr; 24 characters suffice for
  // any double.
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

std::string
ShortNumber(const double value, const int digits)
{
  char buffer[32];
  // Besides the digits, %g needs at most 7 characters for sign, point and exponent or leading
  // zeros, so up to 24 digits fit; snprintf would cut off a longer text.
  std::snprintf(buffer, sizeof(buffer), "%.*g", digits, value);
  return buffer;
}

Table::Table(std::vector<Column> columns) : fColumns(std::move(columns)) {}

void
Table::AddRow(std::vector<std::string> cells)
{
  // Every stored row gets exactly one cell per column: missing cells become empty and surplus ones
  // are dropped. Print relies on this when it indexes rows by column.
  cells.resize(fColumns.size());
  fRows.push_back(std::move(cells));
}

void
Table::AddRow(const std::vector<double>& values)
{
  std::vector<std::string> cells;
  for (const double value : values)
    cells.push_back(FormatNumber(value));
  AddRow(std::move(cells));
}

void
Table::Print(std::ostream& out, const Format format) const
{
  if (format == Format::eTsv) {
    for (std::size_t c = 0; c < fColumns.size(); ++c)
      out << (c ? "\t" : "") << fColumns[c].fTsv;
    out << '\n';
    for (const auto& row : fRows) {
      for (std::size_t c = 0; c < row.size(); ++c)
        out << (c ? "\t" : "") << row[c];
      out << '\n';
    }
    return;
  }
  // Any format other than eTsv ends up here. Each width is the largest size of the header and all
  // cells in that column, so the subtraction in the padding below cannot wrap around.
  std::vector<std::size_t> widths;
  for (std::size_t c = 0; c < fColumns.size(); ++c) {
    std::size_t width = fColumns[c].fText.size();
    for (const auto& row : fRows)
      width = std::max(width, row[c].size());
    widths.push_back(width);
  }
  const auto line = [&](const auto& cell) {
    std::string text;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const std::string value = cell(c);
      text += value;
      // The last column is not padded, so lines carry no padding at the end; the others are
      // followed by at least two spaces.
      if (c + 1 < widths.size())
        text += std::string(widths[c] - value.size() + 2, ' ');
    }
    out << text << '\n';
  };
  line([this](const std::size_t c) { return fColumns[c].fText; });
  for (const auto& row : fRows)
    line([&row](const std::size_t c) { return row[c]; });
}

void
PrintJson(std::ostream& out, const nlohmann::ordered_json& json)
{
  out << json.dump(2) << '\n';
}

std::ostream&
Message()
{
  // Done before the stream is handed out, so callers should write their message straight away.
  LibraryOutputOnStandardError::EndOpenLine();
  return std::cerr;
}

void
Warn(const std::string& message)
{
  Message() << "orvane: warning: " << message << '\n';
}

void
WarnIfRadians(const double thetaDegrees)
{
  // A zenith down to the horizontal is at most π/2 ≈ 1.571 in radians, so the limit of 2 covers
  // them all; 1.047, which is 60 degrees in radians, triggers the warning. Zero is left out
  // because it is the same in both units. The value itself is not changed.
  if (thetaDegrees > 0 && thetaDegrees < 2)
    Warn("zenith " + FormatNumber(thetaDegrees) + " deg: did you mean radians? --theta is in degrees");
}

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
  // The limits and texts are captured by value because the validator is used after this function
  // has returned. For CLI11 an empty returned string means the text is accepted.
  return CLI::Validator(
      [least, most, range, bound](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* const end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        // A number too large for 64 bits, such as 99999999999999999999, passes this test:
        // from_chars still consumes all its digits, so stop equals end.
        if (!digits || (error != std::errc() && error != std::errc::result_out_of_range) || stop != end)
          return "\"" + text + "\" is not a " + range;
        // The overflow must be tested as well as the value, since from_chars leaves `value` at 0
        // in that case and the text would otherwise be reported as too small.
        if (error == std::errc::result_out_of_range || value > most)
          return text + " is more than " + std::to_string(most) + (bound.empty() ? "" : " (" + bound + ")");
        if (value < least)
          return text + " is less than " + std::to_string(least);
        return std::string();
      },
      range + (bound.empty() ? "" : " (" + bound + ")"));
}

void
ReportFileSizeLimit()
{
  // Applies to the whole process. With the signal ignored, the write itself fails with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orvane
