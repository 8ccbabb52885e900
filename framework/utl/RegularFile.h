// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_REGULARFILE_H
#define UTL_REGULARFILE_H

// Opening outside files for reading without waiting on special ones: every
// path is opened without blocking, checked to be a regular file on the
// descriptor it was opened as (so that a FIFO, a device or a folder is
// refused at once rather than waited on or read for ever), and then read
// from that descriptor.

#include <cstdio>
#include <string>

namespace utl {

/// Opens `path` read-only if it is a regular file (a symbolic link is
/// followed) and returns its descriptor, or -1 with `reason` saying why not:
/// the system's message ("No such file or directory") or what the path is
/// ("a FIFO, not a regular file"). Never blocks.
int OpenRegularFile(const std::string& path, std::string& reason);

/// The same as a stdio stream for reading, or nullptr with `reason`.
std::FILE* OpenRegularFileStream(const std::string& path, std::string& reason);

}  // namespace utl

#endif
