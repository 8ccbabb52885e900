// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_ORVANEEXCEPTION_H
#define UTL_ORVANEEXCEPTION_H

// Base of the exceptions the library throws. Thrown by value; subclasses
// differ only in the fixed description GetExceptionName() returns.

#include <exception>
#include <string>

namespace utl {

class OrvaneException : public std::exception {
 public:
  explicit OrvaneException(std::string message = std::string()) : fMessage(std::move(message)) {}
  ~OrvaneException() noexcept override = default;

  /// The message text given at construction.
  const char* what() const noexcept override { return fMessage.c_str(); }
  /// A fixed description of the kind of failure.
  virtual std::string GetExceptionName() const { return "Generic Exception in the Orvane Software"; }
  const std::string& GetMessage() const { return fMessage; }

 protected:
  std::string fMessage;
};

}  // namespace utl

#endif
