// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_COMMANDSUPPORT_H
#define APPS_ORVANE_COMMANDSUPPORT_H

// Pieces the orvane subcommands share: the user-error exception, finding a
// model element in a configuration file, grids, the output formats (text,
// tsv, JSON) and their tables, number formatting, warnings, and the check of
// counts.
//
// Streams: a command writes its results to the `out` stream it is given
// (standard output, written when the command has finished) and everything
// else, warnings and remarks, to std::cerr. While a command runs, the
// process's standard output is standard error, so that what the library
// prints (progress dots, the simulator's messages) cannot mix into results.

#include <utl/Branch.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

/// A mistake of the user's (a missing or contradictory option, a value out
/// of range): the command line prints its message as one line, points to
/// the subcommand's --help, and exits 1.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A failure the command has already reported on standard error: the
/// command line exits 1 without a further line.
class ReportedError : public std::runtime_error {
 public:
  ReportedError() : std::runtime_error("reported") {}
};

/// The element `name` of the configuration file: the top element if it has
/// that name, else the first element of that name below it. An empty name
/// takes the top element. Throws UsageError when there is none.
utl::Branch FindModelElement(const std::string& configFile, const std::string& name);

/// For WithKnownModels: appends to an "unknown … class: NAME" message and
/// returns true, or returns false for any other message.
bool AddKnownModels(const std::string& command, std::string& message);

/// Runs `build`, which builds a model from a configuration element; when the
/// library reports an unknown model class, the message gains the classes
/// that `command` takes and, for a class of another family, the subcommand
/// that takes it.
template <class Build>
auto
WithKnownModels(const std::string& command, Build build) -> decltype(build())
{
  try {
    return build();
  } catch (const std::exception& error) {
    std::string message = error.what();
    if (!AddKnownModels(command, message))
      throw;
    throw std::runtime_error(message);
  }
}

/// The "config" block of a model's JSON output: the file and the element's
/// path in it.
nlohmann::ordered_json ConfigJson(const std::string& configFile, const utl::Branch& element);

enum class Format { eText, eTsv, eJson };

/// Declares --format text|tsv|json (default text) and its shorthand --json.
void AddFormatOption(CLI::App& command, Format& format);

/// Declares the option `names` for the file a command writes, with hidden
/// former spellings `formerNames` (comma-separated, may be empty) that set
/// the same value; `required` is checked by RequireOutput, since CLI11 would
/// ask for the visible spelling even when a former one is given.
void AddOutputOption(CLI::App& command, std::string& path, const std::string& description,
                     const std::string& formerNames = "");
/// Throws UsageError "-o/--output is required" when `path` is empty.
void RequireOutput(const std::string& path);

/// Declares a hidden option `names` that sets `value`, a former spelling of
/// a visible option kept for scripts.
template <class T>
void
AddFormerSpelling(CLI::App& command, const std::string& names, T& value)
{
  command.add_option(names, value)->group("");
}

/// A grid of values, written FROM:TO:STEP (FROM, FROM + STEP, … up to TO)
/// or FROM:TO:xFACTOR (FROM, FROM·FACTOR, … up to TO, FROM > 0, FACTOR > 1).
/// TO is included when it is reached to within a part in 10¹² of a step;
/// each point is computed from FROM, not by accumulating steps.
struct Grid {
  std::vector<double> fPoints;
  bool fGeometric = false;
  double fStep = 0;  // the step, or the factor of a geometric grid

  /// Edges of bins centred on the points, for histograms of values on the
  /// grid: half a step (or the square root of the factor) beyond each point.
  std::vector<double> BinEdges() const;
};

/// The three numbers of a grid's text and its kind, as written.
struct GridText {
  double fFrom = 0;
  double fTo = 0;
  double fStep = 0;  // or the factor
  bool fGeometric = false;
};
GridText ParseGridText(const std::string& text, const std::string& option);

/// Parses a grid (see Grid) given to `option`; throws UsageError naming the
/// option for any other text, a grid that runs backwards, or more than
/// `maxPoints` points.
Grid ParseGrid(const std::string& text, const std::string& option, std::size_t maxPoints = 1000000);

/// The shortest text that reads back as the same double ("0.1", "1e+19",
/// "nan", "inf").
std::string FormatNumber(double value);

/// A value for people: at most `digits` significant digits ("60", "1.047").
std::string ShortNumber(double value, int digits = 4);

/// A table of results in text (aligned columns) or tsv (a header line naming
/// each column with its unit, then tab-separated values in shortest
/// round-trip form).
class Table {
 public:
  struct Column {
    std::string fText;  // header in text mode, e.g. "pdf[1/VEM]"
    std::string fTsv;   // header in tsv mode, e.g. "pdf_per_vem"
  };

  explicit Table(std::vector<Column> columns);

  void AddRow(std::vector<std::string> cells);
  void AddRow(const std::vector<double>& values);

  std::size_t GetRows() const { return fRows.size(); }

  /// Prints the table; `format` is eText or eTsv. In text mode the numbers
  /// keep all their digits (use AddRow of texts for shorter ones).
  void Print(std::ostream& out, Format format) const;

 private:
  std::vector<Column> fColumns;
  std::vector<std::vector<std::string>> fRows;
};

/// Prints `json` with two-space indentation and a final newline.
void PrintJson(std::ostream& out, const nlohmann::ordered_json& json);

/// Standard error, for a message of the tool's, on a line of its own.
std::ostream& Message();

/// One line "orvane: warning: <message>" on standard error.
void Warn(const std::string& message);

/// Warns that a zenith of less than 2 [deg] was perhaps meant in radians.
void WarnIfRadians(double thetaDegrees);

/// Throws UsageError "<option> must be a finite number" unless it is.
void RequireFinite(double value, const std::string& option);

/// The check of a count option: the text must be a whole number from
/// `least` to `most`, written with digits only, so that "-3" cannot wrap
/// around to a huge unsigned number and "2.5" or "1e15" are not cut down
/// to a count nobody asked for. Its description, which --help shows, states
/// the range; `bound` says what the upper limit protects (memory, time).
CLI::Validator Count(std::uint64_t least, std::uint64_t most, const std::string& bound = "");

/// Ignores SIGXFSZ, so that a write beyond the file-size limit (ulimit -f)
/// fails with an error that is reported, instead of killing the process
/// without a word.
void ReportFileSizeLimit();

}  // namespace orvane

#endif
