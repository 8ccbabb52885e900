// SPDX-License-Identifier: BSD-3-Clause
#include "LibraryOutput.h"

#include <utl/AtomicFile.h>

#include <unistd.h>

#include <iostream>

namespace orvane {

namespace {

// Whether a redirection is active and the last character it passed on.
bool gActive = false;
char gLast = '\n';

ssize_t
WriteToStandardError(void*, const char* data, const std::size_t size)
{
  const std::size_t done = utl::WriteAll(STDERR_FILENO, data, size);
  if (done < size)
    return done > 0 ? ssize_t(done) : -1;
  if (size > 0)
    gLast = data[size - 1];
  return ssize_t(size);
}

}  // namespace

LibraryOutputOnStandardError::LibraryOutputOnStandardError()
{
  std::cout.flush();
  std::fflush(stdout);
  // Anything written to the descriptor itself goes to standard error too.
  fSavedDescriptor = ::dup(STDOUT_FILENO);
  if (fSavedDescriptor >= 0 && ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    ::close(fSavedDescriptor);
    fSavedDescriptor = -1;
  }
  cookie_io_functions_t functions{};
  functions.write = &WriteToStandardError;
  fStream = fopencookie(nullptr, "w", functions);
  if (!fStream)
    return;
  std::setvbuf(fStream, nullptr, _IONBF, 0);  // in order with the tool's own messages
  fSavedStdout = stdout;
  stdout = fStream;
  fBuffer = std::make_unique<__gnu_cxx::stdio_sync_filebuf<char>>(fStream);
  fSavedCoutBuffer = std::cout.rdbuf(fBuffer.get());
  gLast = '\n';
  gActive = true;
}

LibraryOutputOnStandardError::~LibraryOutputOnStandardError()
{
  std::cout.flush();
  std::fflush(stdout);
  EndOpenLine();
  gActive = false;
  if (fStream) {
    std::cout.rdbuf(fSavedCoutBuffer);
    stdout = fSavedStdout;
    std::fclose(fStream);
  }
  if (fSavedDescriptor >= 0) {
    ::dup2(fSavedDescriptor, STDOUT_FILENO);
    ::close(fSavedDescriptor);
  }
}

void
LibraryOutputOnStandardError::EndOpenLine()
{
  if (!gActive)
    return;
  std::cout.flush();
  std::fflush(stdout);
  if (gLast != '\n') {
    std::cerr << '\n';
    gLast = '\n';
  }
}

}  // namespace orvane
