// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_STREAMERINFO_H
#define ROOTIO_STREAMERINFO_H

// One record of a file's StreamerInfo list: how a class was streamed (its
// version, checksum and members with ROOT's type codes). Readers such as
// ROOT and JSROOT rely on these records; File lists them, Writer writes the
// ones of the classes it stores.

#include <cstdint>
#include <string>
#include <vector>

namespace rootio {

struct StreamerInfo {
  /// One member or base class.
  struct Element {
    std::string fKind;  ///< class of the record: "TStreamerBase", "TStreamerBasicType", ...
    std::string fName;
    std::string fTitle;
    int fType = 0;         ///< ROOT's type code (3 int, 8 double, 61 object, 66 TObject base, ...)
    int fSize = 0;         ///< bytes in memory
    int fArrayLength = 0;  ///< elements of a fixed-size array, 0 for a scalar
    int fArrayDim = 0;
    std::uint32_t fMaxIndex[5] = {0, 0, 0, 0, 0};  ///< for a base class, [1] is its checksum
    std::string fTypeName;
    int fBaseVersion = 0;   ///< version of a base class (TStreamerBase)
    int fCountVersion = 0;  ///< for a pointer with a count member (TStreamerBasicPointer)
    std::string fCountName;
    std::string fCountClass;
  };

  std::string fClassName;
  int fClassVersion = 0;
  std::uint32_t fCheckSum = 0;
  std::uint32_t fBits = 0;  ///< TObject bits of the record
  std::vector<Element> fElements;
};

}  // namespace rootio

#endif
