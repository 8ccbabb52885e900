// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_KEY_H
#define ROOTIO_KEY_H

// The header ROOT writes in front of every record of a file (a TKey): what
// the record holds (class, name, title, cycle) and where (offset, sizes).
// File lists them; its Get decodes the record they point to.

#include <cstdint>
#include <string>

namespace rootio {

/// Bytes of the smallest key header: the fixed fields with 32-bit seeks and
/// three empty names. No file holds more keys than its size over this.
constexpr std::int64_t kMinKeyBytes = 4 + 2 + 4 + 4 + 2 + 2 + 4 + 4 + 3;

struct Key {
  std::string fClassName;  ///< e.g. "TH1D", "TDirectoryFile", "TTree"
  std::string fName;
  std::string fTitle;
  int fCycle = 0;
  std::int32_t fNbytes = 0;  ///< header plus stored (possibly compressed) payload [bytes]
  std::int32_t fObjlen = 0;  ///< uncompressed payload [bytes]
  int fKeylen = 0;           ///< header [bytes]
  int fVersion = 0;          ///< > 1000 when the seeks are 64-bit
  std::uint32_t fDatime = 0;
  std::int64_t fSeekKey = 0;   ///< offset of this header in the file
  std::int64_t fSeekPdir = 0;  ///< offset of the directory record holding it

  /// True when the stored payload is compressed (shorter than fObjlen).
  bool IsCompressed() const { return fObjlen > fNbytes - fKeylen; }
  /// True for a subdirectory (class TDirectory or TDirectoryFile).
  bool IsDirectory() const { return fClassName == "TDirectoryFile" || fClassName == "TDirectory"; }
};

}  // namespace rootio

#endif
