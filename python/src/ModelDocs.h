#ifndef PYTHON_SRC_MODELDOCS_H
#define PYTHON_SRC_MODELDOCS_H

// The model classes' docstrings name the models of their family as the
// library's registry lists them, so that a new model appears there too.

#include <tls/ModelRegistry.h>

#include <string>

namespace orvane::python {

/// `doc` with "{models}" replaced by the family's element names, quoted,
/// as `"A", "B", "C"`.
std::string WithModelNames(const char* doc, tls::ModelFamily family);

}  // namespace orvane::python

#endif
