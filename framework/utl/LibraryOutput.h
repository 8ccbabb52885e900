// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_LIBRARYOUTPUT_H
#define UTL_LIBRARYOUTPUT_H

// What the library prints (the tabular and Skelmar models' progress dots,
// the tabulated simulator's messages) goes through one stream, standard
// output unless a program points it elsewhere: the orvane tool sends it to
// standard error, so that standard output carries only results; the Python
// package to where its set_library_output says. Nothing swaps stdout or a
// descriptor, so that a program's own output and a thread still printing
// while the process ends are never in the way.
//
// Where the library ends the process for its framework callers (a table
// set that cannot be loaded or written), it calls EndProcess, which a
// program that must not end (an interpreter, a tool that reports its own
// errors) replaces by a function that throws.

#include <ostream>
#include <streambuf>
#include <string>

namespace utl {

/// A stream buffer for a sink of the library's output that keeps nothing:
/// every character and block goes to Write as it is printed, so that dots
/// appear as they come and in order with the program's own messages.
class UnbufferedSink : public std::streambuf {
 protected:
  /// Writes `size` bytes of `data` and returns how many were taken.
  virtual std::streamsize Write(const char* data, std::streamsize size) = 0;

  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override { return Write(data, size); }
};

/// The stream the library prints through: std::cout unless SetLibraryOutput
/// named another. Code that prints from several threads at once uses
/// PrintLibraryOutput (a formatted << writes the stream's width).
std::ostream& LibraryOutput();

/// Points the library's output at `stream` (nullptr: std::cout again) and
/// returns the previous setting (nullptr for std::cout). The stream must
/// outlive every print of the library, so a program gives one it never
/// destroys.
std::ostream* SetLibraryOutput(std::ostream* stream);

/// printf-formatted text through LibraryOutput, as the library's printf calls
/// produced it, written unformatted and flushed; text longer than 4 kB is cut.
void PrintLibraryOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Called where the library ends the process: `status` the exit status,
/// `message` what failed (already printed).
using ProcessEnd = void (*)(int status, const std::string& message);

/// Ends the process as framework modules expect of the library: flushes the
/// library's output and calls the installed ProcessEnd, by default
/// std::exit(status). A replacement may throw; if it returns, std::exit runs.
[[noreturn]] void EndProcess(int status, const std::string& message);

/// Installs `end` (nullptr: std::exit again) and returns the previous one.
ProcessEnd SetProcessEnd(ProcessEnd end);

}  // namespace utl

#endif
