/*
 * Redirects the library's output stream into a string for the lifetime of an object and puts the
 * previous stream back afterwards.
 */
#ifndef TESTS_COMMON_CAPTUREDLIBRARYOUTPUT_H
#define TESTS_COMMON_CAPTUREDLIBRARYOUTPUT_H

// The library's output (utl::LibraryOutput) in a string while one lives.

#include <utl/LibraryOutput.h>

#include <sstream>
#include <string>

namespace orvane::test {

class CapturedLibraryOutput {
 public:
  CapturedLibraryOutput() : fPrevious(utl::SetLibraryOutput(&fText)) {}
  ~CapturedLibraryOutput() { utl::SetLibraryOutput(fPrevious); }
  CapturedLibraryOutput(const CapturedLibraryOutput&) = delete;
  CapturedLibraryOutput& operator=(const CapturedLibraryOutput&) = delete;
  std::string Text() const { return fText.str(); }

 private:
  // Declared before fPrevious, whose initializer passes its address on, so the stream is already
  // constructed.
  std::ostringstream fText;
  std::ostream* fPrevious;
};

}  // namespace orvane::test

#endif
