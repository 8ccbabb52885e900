// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_NODATAFORMODELEXCEPTION_H
#define UTL_NODATAFORMODELEXCEPTION_H

// Thrown when a model's data file or an object in it is missing.

#include <utl/OrvaneException.h>

namespace utl {

class NoDataForModelException : public OrvaneException {
 public:
  using OrvaneException::OrvaneException;
  std::string GetExceptionName() const override
  {
    return "Atmosphere model could not find data needed to perform requested calculation.";
  }
};

}  // namespace utl

#endif
