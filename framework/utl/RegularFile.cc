// SPDX-License-Identifier: BSD-3-Clause
#include <utl/RegularFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace utl {

namespace {

// Opens a path without waiting and hands out the descriptor only after fstat on that same
// descriptor has shown a regular file; the helpers here turn an errno value or a file mode into
// the caller's reason text. The stream variant goes through the descriptor variant and wraps what
// it returns.
std::string
ErrorText(const int error)
{
  return std::error_code(error, std::generic_category()).message();
}

std::string
TypeOf(const mode_t mode)
{
  if (S_ISDIR(mode))
    return "a directory";
  if (S_ISFIFO(mode))
    return "a FIFO";
  if (S_ISCHR(mode))
    return "a character device";
  if (S_ISBLK(mode))
    return "a block device";
  if (S_ISSOCK(mode))
    return "a socket";
  return "a special file";
}

}  // namespace

int
OpenRegularFile(const std::string& path, std::string& reason)
{
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    reason = ErrorText(errno);
    return -1;
  }
  struct stat status;
  if (::fstat(descriptor, &status) != 0) {
    // The text is made before close(), which may overwrite errno.
    reason = ErrorText(errno);
    ::close(descriptor);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = TypeOf(status.st_mode) + ", not a regular file";
    ::close(descriptor);
    return -1;
  }
  // O_NONBLOCK served only the open; clearing that one bit in the flags just read leaves the
  // others as they are.
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    reason = ErrorText(errno);
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

std::FILE*
OpenRegularFileStream(const std::string& path, std::string& reason)
{
  const int descriptor = OpenRegularFile(path, reason);
  if (descriptor < 0)
    return nullptr;
  std::FILE* const stream = ::fdopen(descriptor, "r");
  if (!stream) {
    // fdopen takes over the descriptor only on success, so here it is still this function's to
    // close.
    reason = ErrorText(errno);
    ::close(descriptor);
  }
  return stream;
}

}  // namespace utl
