// SPDX-License-Identifier: BSD-3-Clause
#include "LibraryOutput.h"

#include <utl/AtomicFile.h>
#include <utl/LibraryOutput.h>
#include <utl/OrvaneException.h>

#include <unistd.h>

#include <atomic>
#include <ostream>
#include <streambuf>
#include <string>

namespace orvane::python {

namespace {

std::atomic<LibraryOutput::Target> gTarget{LibraryOutput::Target::eStandardError};
std::atomic<int> gUsers{0};
std::atomic<char> gLast{'\n'};  // last character passed to standard error

// The target is read at every write, so that a change applies at once.
class TargetBuffer : public utl::UnbufferedSink {
 protected:
  std::streamsize Write(const char* const data, const std::streamsize size) override
  {
    const std::size_t n = static_cast<std::size_t>(size);
    switch (gTarget.load()) {
      case LibraryOutput::Target::eQuiet:
        return size;
      case LibraryOutput::Target::eStandardOutput:
        return static_cast<std::streamsize>(utl::WriteAll(STDOUT_FILENO, data, n));
      case LibraryOutput::Target::eStandardError:
        break;
    }
    const std::size_t done = utl::WriteAll(STDERR_FILENO, data, n);
    if (done > 0)
      gLast = data[done - 1];
    return static_cast<std::streamsize>(done);
  }
};

[[noreturn]] void
Throw(int /*status*/, const std::string& message)
{
  throw utl::OrvaneException(message);
}

// Made when the module loads and never destroyed.
[[maybe_unused]] const bool gInstalled = [] {
  static std::ostream* const stream = new std::ostream(new TargetBuffer);
  utl::SetLibraryOutput(stream);
  utl::SetProcessEnd(&Throw);
  return true;
}();

}  // namespace

void
LibraryOutput::SetTarget(const Target target)
{
  gTarget = target;
}

LibraryOutput::Target
LibraryOutput::GetTarget()
{
  return gTarget;
}

LibraryOutput::LibraryOutput()
{
  if (gUsers++ == 0)
    gLast = '\n';
}

LibraryOutput::~LibraryOutput()
{
  if (--gUsers > 0)
    return;
  // A line the library left open (a build that failed among its dots).
  if (gLast != '\n' && gTarget == Target::eStandardError) {
    utl::WriteAll(STDERR_FILENO, "\n", 1);
    gLast = '\n';
  }
}

}  // namespace orvane::python
