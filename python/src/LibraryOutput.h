// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_LIBRARYOUTPUT_H
#define PYTHON_SRC_LIBRARYOUTPUT_H

// What the library writes to standard output (the tabular and Skelmar
// models' progress dots, the tabulated simulator's messages: C stdio and
// std::cout) goes, while a LibraryOutput lives, where the package's setting
// says: to standard error (the default), nowhere, or to standard output as
// for the library's other callers. Only the library's streams are diverted,
// never the descriptor, so that the interpreter's own print() is untouched.
// Instances nest and overlap across threads: the first installs the
// diversion, the last removes it (ending a line the library left open on
// standard error).

namespace orvane::python {

class LibraryOutput {
 public:
  enum class Target { eStandardError, eQuiet, eStandardOutput };

  /// Where the output of the library calls made from now goes.
  static void SetTarget(Target target);
  static Target GetTarget();

  /// Needs no GIL.
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;
};

}  // namespace orvane::python

#endif
