#ifndef ORVANE_COMMANDSUPPORT_H
#define ORVANE_COMMANDSUPPORT_H

// Pieces several orvane subcommands share: the user-error exception,
// finding a model element in a configuration file, signal grids, number
// formatting and the check of counts.

#include <utl/Branch.h>

#include <CLI/CLI.hpp>

#include <cstdint>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

/// A mistake of the user's (a missing or contradictory option, a value out
/// of range): the command line prints its message as one line and exits 1.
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

/// Values FROM, FROM+STEP, … up to TO from "FROM:TO:STEP"; STEP > 0.
std::vector<double> ParseRange(const std::string& range, const std::string& option);

/// Runs `work` with the process's standard output sent to standard error,
/// so that what models print while they are built (progress dots) cannot
/// mix into output meant for scripts, such as JSON.
void WithStandardOutputOnStandardError(const std::function<void()>& work);

/// A double with enough digits to read back the same value.
std::string FormatNumber(double value);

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
