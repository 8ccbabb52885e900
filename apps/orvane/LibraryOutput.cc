// SPDX-License-Identifier: BSD-3-Clause
#include "LibraryOutput.h"
#include "Progress.h"

#include <utl/AtomicFile.h>
#include <utl/LibraryOutput.h>

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <streambuf>

namespace orvane {

namespace {

// Standard error, in order with the tool's own messages.
class StandardErrorBuffer : public utl::UnbufferedSink {
 public:
  bool IsLineOpen() const { return fLast != '\n'; }
  void NoteLineEnded() { fLast = '\n'; }

 protected:
  std::streamsize Write(const char* const data, const std::streamsize size) override
  {
    // Clears the progress display first, so that the library's text does not run into it.
    Progress::ClearForOtherOutput();
    const std::size_t done = utl::WriteAll(STDERR_FILENO, data, static_cast<std::size_t>(size));
    // After a partial write, only the last byte really written decides whether a line is open.
    if (done > 0)
      fLast = data[done - 1];
    return static_cast<std::streamsize>(done);
  }

 private:
  // Starts as a line break, so that no line counts as open before the first output; atomic because
  // library threads may print.
  std::atomic<char> fLast{'\n'};
};

// Never destroyed: a library thread may still print while the tool ends.
StandardErrorBuffer&
TheBuffer()
{
  static StandardErrorBuffer* const buffer = new StandardErrorBuffer;
  return *buffer;
}

std::ostream&
TheStream()
{
  static std::ostream* const stream = new std::ostream(&TheBuffer());
  return *stream;
}

std::atomic<bool> gActive{false};

}  // namespace

LibraryOutputOnStandardError::LibraryOutputOnStandardError()
{
  // Flushed first, so that results already buffered come out ahead of the library's output.
  std::cout.flush();
  TheBuffer().NoteLineEnded();
  fPrevious = utl::SetLibraryOutput(&TheStream());
  gActive = true;
}

LibraryOutputOnStandardError::~LibraryOutputOnStandardError()
{
  // Must come before gActive is cleared, since EndOpenLine does nothing without it.
  EndOpenLine();
  gActive = false;
  utl::SetLibraryOutput(fPrevious);
}

void
LibraryOutputOnStandardError::EndOpenLine()
{
  if (!gActive || !TheBuffer().IsLineOpen())
    return;
  // Goes through std::cerr, past the buffer, which therefore has to be told.
  std::cerr << '\n';
  TheBuffer().NoteLineEnded();
}

}  // namespace orvane
