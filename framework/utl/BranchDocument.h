// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_BRANCHDOCUMENT_H
#define UTL_BRANCHDOCUMENT_H

// The parsed XML document that every Branch of it shares. Internal to the
// configuration tree; not installed.

#include <utl/Branch.h>

#include <libxml/tree.h>

#include <string>

namespace utl {

class Branch::Document {
 public:
  Document(xmlDoc* document, std::string fileName, const bool isFile) :
    fDocument(document), fFileName(std::move(fileName)), fIsFile(isFile)
  {}
  ~Document() { xmlFreeDoc(fDocument); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  xmlDoc* Get() const { return fDocument; }
  const std::string& GetFileName() const { return fFileName; }
  /// False for a document parsed from a string.
  bool IsFile() const { return fIsFile; }

 private:
  xmlDoc* fDocument;
  std::string fFileName;
  bool fIsFile;
};

}  // namespace utl

#endif
