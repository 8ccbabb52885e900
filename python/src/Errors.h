// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_ERRORS_H
#define PYTHON_SRC_ERRORS_H

// The exceptions of the Python package: orvane.Error (an Exception) and one
// subclass per exception of the library, named after it, carrying the C++
// message unchanged. Every C++ exception that reaches Python is translated:
// none escapes as RuntimeError.

#include <pybind11/pybind11.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace orvane::python {

/// A path the package was asked to read that is not what it must be;
/// raised in Python as OSError(code, "<text> (<context>)", path), the
/// subclass the code names: FileNotFoundError for ENOENT, IsADirectoryError
/// for EISDIR, NotADirectoryError for ENOTDIR. The text is the system's
/// message for the code unless given.
class PathError : public std::runtime_error {
 public:
  PathError(const int code, std::string path, const std::string& context, const std::string& text = "") :
    std::runtime_error(path + ": " + (text.empty() ? std::strerror(code) : text) + " (" + context + ")"),
    fCode(code),
    fPath(std::move(path)),
    fContext(context),
    fText(text.empty() ? std::strerror(code) : text)
  {}
  int GetCode() const { return fCode; }
  const std::string& GetPath() const { return fPath; }
  const std::string& GetContext() const { return fContext; }
  const std::string& GetText() const { return fText; }

 private:
  int fCode;
  std::string fPath;
  std::string fContext;
  std::string fText;
};

/// Throws PathError unless `path` names a regular file: not a folder, nor
/// a FIFO or device, which would block or never end when read.
/// A file system name (a path, a key name of a ROOT file) as Python's
/// os.fsdecode gives it: bytes that are not UTF-8 become lone surrogates,
/// which os.fsencode turns back into the same bytes.
pybind11::str FileSystemText(const std::string& name);

/// Text of a file (a title) with bytes that are not UTF-8 replaced by U+FFFD.
pybind11::str ReplacedText(const std::string& text);

/// A file system name for a repr(): bytes that are not UTF-8 as \xNN, so
/// that the text prints anywhere.
pybind11::str PrintableName(const std::string& name);

void RequireExistingFile(const std::string& path, const std::string& context);
/// Throws PathError unless `path` names a folder.
void RequireExistingFolder(const std::string& path, const std::string& context);

/// Adds Error and its subclasses to `module` and registers the translator.
void AddErrors(pybind11::module_& module);

}  // namespace orvane::python

#endif
