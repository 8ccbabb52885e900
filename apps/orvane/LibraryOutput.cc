#include "LibraryOutput.h"

#include <utl/AtomicFile.h>
#include <utl/LibraryOutput.h>

#include <unistd.h>

#include <atomic>
#include <iostream>
#include <streambuf>

namespace orvane {

namespace {

// Unbuffered: each character or block goes to standard error as it is
// printed, in order with the tool's own messages.
class StandardErrorBuffer : public std::streambuf {
 public:
  bool IsLineOpen() const { return fLast != '\n'; }
  void NoteLineEnded() { fLast = '\n'; }

 protected:
  int_type overflow(const int_type c) override
  {
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* const data, const std::streamsize size) override
  {
    const std::size_t done = utl::WriteAll(STDERR_FILENO, data, static_cast<std::size_t>(size));
    if (done > 0)
      fLast = data[done - 1];
    return static_cast<std::streamsize>(done);
  }

 private:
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
  std::cout.flush();
  TheBuffer().NoteLineEnded();
  fPrevious = utl::SetLibraryOutput(&TheStream());
  gActive = true;
}

LibraryOutputOnStandardError::~LibraryOutputOnStandardError()
{
  EndOpenLine();
  gActive = false;
  utl::SetLibraryOutput(fPrevious);
}

void
LibraryOutputOnStandardError::EndOpenLine()
{
  if (!gActive || !TheBuffer().IsLineOpen())
    return;
  std::cerr << '\n';
  TheBuffer().NoteLineEnded();
}

}  // namespace orvane
