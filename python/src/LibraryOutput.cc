// SPDX-License-Identifier: BSD-3-Clause
#include "LibraryOutput.h"

#include <utl/AtomicFile.h>

#include <unistd.h>
#include <ext/stdio_sync_filebuf.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>

namespace orvane::python {

namespace {

std::atomic<LibraryOutput::Target> gTarget{LibraryOutput::Target::eStandardError};

struct Diversion {
  std::mutex fMutex;
  int fUsers = 0;
  std::FILE* fStream = nullptr;  // the cookie stream standing in for stdout
  std::FILE* fSavedStdout = nullptr;
  std::unique_ptr<__gnu_cxx::stdio_sync_filebuf<char>> fBuffer;
  std::streambuf* fSavedCoutBuffer = nullptr;
  std::atomic<char> fLast{'\n'};  // last character passed to standard error
};

Diversion&
TheDiversion()
{
  static Diversion diversion;
  return diversion;
}

ssize_t
WriteAll(const int descriptor, const char* data, const std::size_t size)
{
  const std::size_t done = utl::WriteAll(descriptor, data, size);
  return done < size && done == 0 ? -1 : ssize_t(done);
}

// The cookie stream's writer: the target is read at every write, so that a
// change applies at once.
ssize_t
Write(void*, const char* data, const std::size_t size)
{
  switch (gTarget.load()) {
    case LibraryOutput::Target::eQuiet:
      return ssize_t(size);
    case LibraryOutput::Target::eStandardOutput:
      return WriteAll(STDOUT_FILENO, data, size);
    case LibraryOutput::Target::eStandardError:
      break;
  }
  if (size > 0)
    TheDiversion().fLast = data[size - 1];
  return WriteAll(STDERR_FILENO, data, size);
}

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
  Diversion& d = TheDiversion();
  const std::lock_guard<std::mutex> lock(d.fMutex);
  if (d.fUsers++ > 0 || gTarget == Target::eStandardOutput)
    return;
  cookie_io_functions_t functions{};
  functions.write = &Write;
  std::FILE* const stream = fopencookie(nullptr, "w", functions);
  if (!stream)
    return;  // cannot divert: the output stays where it is
  // Unbuffered: dots appear as they are printed, in order with other output.
  std::setvbuf(stream, nullptr, _IONBF, 0);
  std::cout.flush();
  std::fflush(stdout);
  d.fStream = stream;
  d.fSavedStdout = stdout;
  stdout = stream;
  d.fBuffer = std::make_unique<__gnu_cxx::stdio_sync_filebuf<char>>(stream);
  d.fSavedCoutBuffer = std::cout.rdbuf(d.fBuffer.get());
  d.fLast = '\n';
}

LibraryOutput::~LibraryOutput()
{
  Diversion& d = TheDiversion();
  const std::lock_guard<std::mutex> lock(d.fMutex);
  if (--d.fUsers > 0 || !d.fStream)
    return;
  std::cout.flush();
  std::fflush(stdout);
  // A line the library left open (a build that failed among its dots).
  if (d.fLast != '\n' && gTarget == Target::eStandardError)
    WriteAll(STDERR_FILENO, "\n", 1);
  std::cout.rdbuf(d.fSavedCoutBuffer);
  stdout = d.fSavedStdout;
  d.fBuffer.reset();
  std::fclose(d.fStream);
  d.fStream = nullptr;
}

}  // namespace orvane::python
