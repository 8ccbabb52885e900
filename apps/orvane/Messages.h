#ifndef APPS_ORVANE_MESSAGES_H
#define APPS_ORVANE_MESSAGES_H

// The tool's own messages on standard error: remarks and warnings.
//
// Streams: a command writes its results to the `out` stream it is given
// (standard output, written when the command has finished) and everything
// else, warnings and remarks, to std::cerr. While a command runs, the
// process's standard output is standard error, so that what the library
// prints (progress dots, the simulator's messages) cannot mix into results.

#include <iosfwd>
#include <string>

namespace orvane {

/// Standard error, for a message of the tool's, on a line of its own.
std::ostream& Message();

/// One line "orvane: warning: <message>" on standard error.
void Warn(const std::string& message);

/// Warns that a zenith of less than 2 [deg] was perhaps meant in radians.
void WarnIfRadians(double thetaDegrees);

}  // namespace orvane

#endif
