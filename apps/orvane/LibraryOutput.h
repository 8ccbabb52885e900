// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_LIBRARYOUTPUT_H
#define APPS_ORVANE_LIBRARYOUTPUT_H

// What the library prints on standard output (its Parts send progress and
// the simulator's messages there, through printf and std::cout) goes, while
// a LibraryOutputOnStandardError lives, to standard error instead, as it is
// printed, so that standard output carries only the tool's results. It
// remembers whether the library left a line open (the tabular model's
// progress dots end without a line break), so that the tool's messages
// start on a line of their own.

#include <ext/stdio_sync_filebuf.h>

#include <cstdio>
#include <memory>
#include <streambuf>

namespace orvane {

class LibraryOutputOnStandardError {
 public:
  LibraryOutputOnStandardError();
  /// Restores standard output, ending an open line first.
  ~LibraryOutputOnStandardError();
  LibraryOutputOnStandardError(const LibraryOutputOnStandardError&) = delete;
  LibraryOutputOnStandardError& operator=(const LibraryOutputOnStandardError&) = delete;

  /// Writes a line break on standard error if the library's last output
  /// there did not end with one.
  static void EndOpenLine();

 private:
  int fSavedDescriptor = -1;
  std::FILE* fSavedStdout = nullptr;
  std::FILE* fStream = nullptr;  // writes to standard error, noting the last character
  std::unique_ptr<__gnu_cxx::stdio_sync_filebuf<char>> fBuffer;
  std::streambuf* fSavedCoutBuffer = nullptr;
};

}  // namespace orvane

#endif
