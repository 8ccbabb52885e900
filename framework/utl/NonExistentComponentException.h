// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_NONEXISTENTCOMPONENTEXCEPTION_H
#define UTL_NONEXISTENTCOMPONENTEXCEPTION_H

// Thrown when a requested model or component name is unknown.

#include <utl/OrvaneException.h>

namespace utl {

class NonExistentComponentException : public OrvaneException {
 public:
  using OrvaneException::OrvaneException;
  std::string GetExceptionName() const override { return "Access to non-existent sub-component exception"; }
};

}  // namespace utl

#endif
