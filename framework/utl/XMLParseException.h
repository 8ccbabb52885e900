// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_XMLPARSEEXCEPTION_H
#define UTL_XMLPARSEEXCEPTION_H

// Thrown when a configuration file cannot be read, parsed or validated.

#include <utl/OrvaneException.h>

namespace utl {

class XMLParseException : public OrvaneException {
 public:
  using OrvaneException::OrvaneException;
  std::string GetExceptionName() const override { return "XML file could not be read, parsed or validated."; }
};

}  // namespace utl

#endif
