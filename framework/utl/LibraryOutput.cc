// SPDX-License-Identifier: BSD-3-Clause
#include <utl/LibraryOutput.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace utl {

UnbufferedSink::int_type
UnbufferedSink::overflow(const int_type c)
{
  if (traits_type::eq_int_type(c, traits_type::eof()))
    return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  return Write(&ch, 1) == 1 ? c : traits_type::eof();
}

namespace {

// Plain atomics, never destroyed: threads still printing while the process
// ends find them whole.
std::atomic<std::ostream*> gOutput{nullptr};
std::atomic<ProcessEnd> gProcessEnd{nullptr};

}  // namespace

std::ostream&
LibraryOutput()
{
  std::ostream* const output = gOutput.load();
  return output ? *output : std::cout;
}

std::ostream*
SetLibraryOutput(std::ostream* const stream)
{
  return gOutput.exchange(stream);
}

void
PrintLibraryOutput(const char* const format, ...)
{
  // On the stack: printing must work when memory is short.
  char text[4096];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  // Unformatted and flushed: safe from several threads at once (a formatted
  // << resets the stream's width), and progress dots appear as they come.
  std::ostream& output = LibraryOutput();
  if (length > 0)
    output.write(text, std::min<std::streamsize>(length, sizeof text - 1));
  output.flush();
}

void
EndProcess(const int status, const std::string& message)
{
  LibraryOutput().flush();
  if (const ProcessEnd end = gProcessEnd.load())
    end(status, message);
  std::exit(status);
}

ProcessEnd
SetProcessEnd(const ProcessEnd end)
{
  return gProcessEnd.exchange(end);
}

}  // namespace utl
