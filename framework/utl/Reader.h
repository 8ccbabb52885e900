// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_READER_H
#define UTL_READER_H

// Parses an XML configuration file into a tree of Branch elements. The
// document belongs to its branches, so the reader may be destroyed as soon
// as the top branch has been taken.
//
// No network access is made and no external entity is substituted: a
// configuration can name local DTDs and schemas only. An element of more
// than 256 attributes is refused (XMLParseException naming it and its line)
// before the document is parsed: the parser's cost grows with the square of
// an element's attributes.

#include <utl/Branch.h>

#include <string>

namespace utl {

class Reader {
 public:
  enum EValidationType {
    eDTD,     ///< validate against the DTD the document declares
    eSCHEMA,  ///< validate against the schema named by xsi:(noNamespace)schemaLocation
    eNONE     ///< parse only
  };

  /// Reads `fileName`; throws XMLParseException with file, line and the
  /// parser's message when it cannot be read, parsed or validated.
  explicit Reader(const std::string& fileName, EValidationType validation = eNONE);

  /// Parses XML text; `sourceName` stands for the file in messages, and
  /// relative schema locations are taken from the working directory.
  static Reader FromString(const std::string& text, EValidationType validation = eNONE,
                           const std::string& sourceName = "<string>");

  Branch GetTopBranch() const { return fTop; }

 private:
  Reader() = default;
  Branch fTop;
};

}  // namespace utl

#endif
