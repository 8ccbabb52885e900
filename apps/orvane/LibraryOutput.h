#ifndef APPS_ORVANE_LIBRARYOUTPUT_H
#define APPS_ORVANE_LIBRARYOUTPUT_H

// What the library prints (utl::LibraryOutput: progress dots, the
// simulator's messages) goes, while a LibraryOutputOnStandardError lives, to
// standard error as it is printed, so that standard output carries only the
// tool's results. It remembers whether the library left a line open (the
// tabular model's progress dots end without a line break), so that the
// tool's messages start on a line of their own.

#include <ostream>

namespace orvane {

class LibraryOutputOnStandardError {
 public:
  LibraryOutputOnStandardError();
  /// Points the library's output back where it was, ending an open line first.
  ~LibraryOutputOnStandardError();
  LibraryOutputOnStandardError(const LibraryOutputOnStandardError&) = delete;
  LibraryOutputOnStandardError& operator=(const LibraryOutputOnStandardError&) = delete;

  /// Writes a line break on standard error if the library's last output
  /// there did not end with one.
  static void EndOpenLine();

 private:
  std::ostream* fPrevious = nullptr;
};

}  // namespace orvane

#endif
