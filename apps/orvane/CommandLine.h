// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_COMMANDLINE_H
#define APPS_ORVANE_COMMANDLINE_H

// The orvane command line as a function, so that the executable is one call
// and the tests run the very same code in their own process.
//
// Data go to standard output, messages to standard error; the return value
// is the exit status: 0 on success, 1 when a command fails (one line
// "orvane: <message>" on standard error), 2 when the command line itself is
// wrong.

#include <string>
#include <vector>

namespace orvane {

/// Runs `argv[1] … argv[argc − 1]` (argv[0] is the program name).
int RunCommandLine(int argc, const char* const* argv);

/// The same with the arguments after the program name.
int RunCommandLine(const std::vector<std::string>& arguments);

}  // namespace orvane

#endif
