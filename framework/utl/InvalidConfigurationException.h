// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_INVALIDCONFIGURATIONEXCEPTION_H
#define UTL_INVALIDCONFIGURATIONEXCEPTION_H

// Thrown when a configuration element names no known model.

#include <utl/OrvaneException.h>

namespace utl {

class InvalidConfigurationException : public OrvaneException {
 public:
  using OrvaneException::OrvaneException;
  std::string GetExceptionName() const override { return "Invalid configuration."; }
};

}  // namespace utl

#endif
