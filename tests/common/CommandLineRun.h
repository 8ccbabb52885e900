// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_COMMON_COMMANDLINERUN_H
#define TESTS_COMMON_COMMANDLINERUN_H

// Runs the orvane command line inside the test process, as the executable
// would run it, and catches what it writes: its standard output and error
// are files of a temporary folder while it runs (file descriptors 1 and 2,
// so that the library's printf output is caught as well as the tool's).
// Link the test with OrvaneCommandLine.

#include <CommandLine.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::test {

struct CommandLineRun {
  int fStatus;         // the exit status the executable would have
  std::string fOut;    // standard output
  std::string fError;  // standard error
};

/// Runs `orvane <arguments>`. With `standardOutput` a path, standard output
/// goes to that file instead (for example /dev/full), and fOut stays empty.
inline CommandLineRun
RunOrvane(const std::vector<std::string>& arguments, const std::string& standardOutput = "")
{
  const TemporaryDirectory folder;
  const std::string outPath = standardOutput.empty() ? (folder.GetPath() / "stdout").string() : standardOutput;
  const std::string errorPath = (folder.GetPath() / "stderr").string();

  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int error = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int savedOut = ::dup(STDOUT_FILENO);
  const int savedError = ::dup(STDERR_FILENO);
  if (out < 0 || error < 0 || savedOut < 0 || savedError < 0)
    throw std::runtime_error("RunOrvane: cannot redirect the standard streams into " + folder.GetPath().string());
  ::dup2(out, STDOUT_FILENO);
  ::dup2(error, STDERR_FILENO);
  ::close(out);
  ::close(error);

  CommandLineRun run{-1, "", ""};
  try {
    run.fStatus = RunCommandLine(arguments);
  } catch (...) {
    run.fError = "RunOrvane: an exception left the command line\n";
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::cout.clear();  // a failed write must not spoil the next run
  std::clearerr(stdout);
  ::dup2(savedOut, STDOUT_FILENO);
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedOut);
  ::close(savedError);

  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  };
  if (standardOutput.empty())
    run.fOut = slurp(outPath);
  run.fError += slurp(errorPath);
  return run;
}

/// Whether `run` ended with `status` and its standard output and error
/// each hold a match of the regular expression given for them (ECMAScript;
/// "^…$" for the whole text, "" for anything).
inline ::testing::AssertionResult
RanAs(const CommandLineRun& run, const int status, const std::string& out, const std::string& error)
{
  const auto found = [](const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
  };
  if (run.fStatus == status && found(run.fOut, out) && found(run.fError, error))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "exit status " << run.fStatus << " (expected " << status
                                       << ")\nstandard output (expected /" << out << "/):\n"
                                       << run.fOut << "\nstandard error (expected /" << error << "/):\n"
                                       << run.fError;
}

/// A row of a table of command lines: the arguments and what the run must
/// give (regular expressions as for RanAs).
struct CommandLineCase {
  std::vector<std::string> fArguments;
  int fStatus;
  std::string fOut;
  std::string fError;
};

inline void
ExpectRuns(const std::vector<CommandLineCase>& cases)
{
  for (const CommandLineCase& c : cases)
    EXPECT_TRUE(RanAs(RunOrvane(c.fArguments), c.fStatus, c.fOut, c.fError));
}

/// A file of the shipped examples/ folder.
inline std::string
ExampleFile(const std::string& name)
{
  return std::string(ORVANE_SOURCE_DIR) + "/examples/" + name;
}

}  // namespace orvane::test

#endif
