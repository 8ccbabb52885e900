#ifndef ORVANE_PYTHON_ERRORS_H
#define ORVANE_PYTHON_ERRORS_H

// The exceptions of the Python package: orvane.Error (an Exception) and one
// subclass per exception of the library, named after it, carrying the C++
// message unchanged. Every C++ exception that reaches Python is translated:
// none escapes as RuntimeError.

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

namespace orvane::python {

/// A file the package was asked to read does not exist; raised in Python
/// as FileNotFoundError(ENOENT, "No such file or directory (<context>)", path).
class MissingFile : public std::runtime_error {
 public:
  MissingFile(std::string path, const std::string& context) :
    std::runtime_error(path + ": no such file (" + context + ")"), fPath(std::move(path)), fContext(context)
  {}
  const std::string& GetPath() const { return fPath; }
  const std::string& GetContext() const { return fContext; }

 private:
  std::string fPath;
  std::string fContext;
};

/// Throws MissingFile when `path` does not exist.
void RequireExistingFile(const std::string& path, const std::string& context);

/// Adds Error and its subclasses to `module` and registers the translator.
void AddErrors(pybind11::module_& module);

}  // namespace orvane::python

#endif
