#ifndef PYTHON_SRC_CONFIGELEMENT_H
#define PYTHON_SRC_CONFIGELEMENT_H

// Finding the configuration element a model is built from, and telling a
// missing data file apart from other construction errors.

#include "LibraryOutput.h"
#include "ReleasedGil.h"

#include <utl/Branch.h>
#include <utl/OrvaneException.h>

#include <pybind11/pybind11.h>

#include <functional>
#include <optional>
#include <string>

namespace orvane::python {

/// A path argument (str, bytes or os.PathLike) as text.
std::string PathArgument(const pybind11::object& path);

/// The element of the configuration file `config` that a model is built
/// from: with `name`, the top element if it has that name, else the first
/// element of that name below it in document order (as `orvane ...
/// --model` finds it); without, the first element, the top one first, for
/// which `isDefault(name)` holds (`defaultElement` describes it in the
/// message when there is none). A missing file raises FileNotFoundError, a
/// missing element utl::InvalidConfigurationException.
utl::Branch FindConfigElement(const std::string& config, const std::optional<std::string>& name,
                              const std::function<bool(const std::string&)>& isDefault,
                              const std::string& defaultElement);

/// When `error` (thrown while a model was built from `element`) names a file
/// that an element below `element` refers to and that does not exist, throws
/// PathError for it; otherwise returns.
void ThrowIfDataFileMissing(const utl::Branch& element, const utl::OrvaneException& error);

/// build() without the GIL, its standard output where the package's
/// setting sends it (LibraryOutput), a missing data file reported as such.
/// Needs the GIL.
template <class Build>
auto
BuildModel(const utl::Branch& element, Build&& build)
{
  ReleasedGil released;
  const LibraryOutput output;
  try {
    return build();
  } catch (const utl::OrvaneException& error) {
    ThrowIfDataFileMissing(element, error);
    throw;
  }
}

}  // namespace orvane::python

#endif
