#ifndef APPS_ORVANE_USAGEERROR_H
#define APPS_ORVANE_USAGEERROR_H

// The two ways a subcommand ends in failure besides a library exception.

#include <stdexcept>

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

}  // namespace orvane

#endif
