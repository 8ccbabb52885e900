// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/Error.h>

namespace rootio {

// Both constructors compose the message for std::runtime_error and keep the file name; the one
// without a position leaves fOffset at -1.
Error::Error(const std::string& file, const std::string& what) : std::runtime_error(file + ": " + what), fFileName(file)
{}

Error::Error(const std::string& file, const std::int64_t offset, const std::string& what) :
  std::runtime_error(file + ", byte " + std::to_string(offset) + ": " + what), fFileName(file), fOffset(offset)
{}

}  // namespace rootio
