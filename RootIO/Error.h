// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_ERROR_H
#define ROOTIO_ERROR_H

// The one exception of the ROOT-file layer: a file that cannot be opened,
// read, decoded or written. what() names the file and, where the fault lies
// inside it, the byte offset, so that a physicist can tell a truncated
// download from a histogram of an unexpected class.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rootio {

class Error : public std::runtime_error {
 public:
  /// A fault not tied to a position inside the file (cannot open, cannot write).
  Error(const std::string& file, const std::string& what);

  /// A fault at byte `offset` of `file` (offset of the record, key or value
  /// that is wrong).
  Error(const std::string& file, std::int64_t offset, const std::string& what);

  /// The file concerned, as given to Open or to the Writer.
  const std::string& GetFileName() const { return fFileName; }
  /// Byte offset of the fault in the file, or -1 when it has none.
  std::int64_t GetOffset() const { return fOffset; }

 private:
  std::string fFileName;
  std::int64_t fOffset = -1;
};

}  // namespace rootio

#endif
