// SPDX-License-Identifier: BSD-3-Clause
#include "Errors.h"

#include <RootIO/Error.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/NoDataForModelException.h>
#include <utl/NonExistentComponentException.h>
#include <utl/OrvaneException.h>
#include <utl/XMLParseException.h>

#include <boost/lexical_cast.hpp>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <system_error>

namespace orvane::python {

namespace py = pybind11;

namespace {

// The classes live as long as the interpreter: owned by the module.
struct ErrorClasses {
  // Base class of the five below, and also what Translate() raises for exceptions that have no
  // closer class.
  PyObject* fError = nullptr;
  PyObject* fInvalidConfiguration = nullptr;
  PyObject* fNoDataForModel = nullptr;
  PyObject* fNonExistentComponent = nullptr;
  PyObject* fXMLParse = nullptr;
  PyObject* fRootFile = nullptr;
};

// Translate() is registered as a plain function and can capture nothing, so it shares the classes
// with AddErrors() through this one static object. The pointers are null until AddErrors() has
// filled them.
ErrorClasses&
Classes()
{
  static ErrorClasses classes;
  return classes;
}

PyObject*
NewErrorClass(py::module_& module, const char* name, PyObject* base, const char* doc)
{
  // Python wants the form module.class here: "Error" becomes "orvane.Error", and the part before
  // the dot becomes the class's __module__.
  const std::string qualified = std::string("orvane.") + name;
  PyObject* const type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, base, nullptr);
  if (!type)
    throw py::error_already_set();
  // The new reference passes to the temporary object, and the module then keeps its own. The
  // returned pointer is thus borrowed, valid while the module holds the class.
  module.add_object(name, py::reinterpret_steal<py::object>(type));
  return type;
}

// Messages may quote file contents: bytes that are not UTF-8 must not turn
// the error into a UnicodeDecodeError.
void
Raise(PyObject* type, const char* message)
{
  // The length comes from strlen, so a message ends at its first null byte.
  const py::object text =
      py::reinterpret_steal<py::object>(PyUnicode_DecodeUTF8(message, std::strlen(message), "replace"));
  PyErr_SetObject(type, text.ptr());
}

// OSError(errno, text, path) is the subclass the errno names
// (FileNotFoundError for ENOENT), with its filename attribute set.
void
RaiseOSError(const int code, const std::string& text, const std::string& path)
{
  // Calling OSError with these arguments lets Python choose the subclass. The path is decoded
  // differently from the text: os.fsencode can turn the filename attribute back into the original
  // bytes.
  const py::object error =
      py::reinterpret_borrow<py::object>(PyExc_OSError)(code, ReplacedText(text), FileSystemText(path));
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
}

// Rethrows the exception to sort it by type. The first matching handler wins, so derived classes
// must stand before their bases. Returning means a Python error is set; throwing again passes the
// exception on to pybind11's next translator.
void
Translate(std::exception_ptr thrown)
{
  const ErrorClasses& classes = Classes();
  try {
    std::rethrow_exception(thrown);
  } catch (const py::error_already_set&) {
    throw;  // a Python error: pybind11 restores it
  } catch (const py::cast_error& error) {
    // A Python object of the wrong type where C++ needed a value; pybind11
    // would raise it as RuntimeError.
    Raise(PyExc_TypeError, error.what());
  } catch (const py::builtin_exception&) {
    // py::cast_error is itself a builtin_exception, so its handler above has to come first or it
    // would leave here unchanged.
    throw;  // py::value_error and friends
  } catch (const PathError& error) {
    // Built from the parts, not from what(), which already contains the path: Python adds the
    // filename itself when it prints an OSError.
    RaiseOSError(error.GetCode(), error.GetText() + " (" + error.GetContext() + ")", error.GetPath());
  } catch (const std::filesystem::filesystem_error& error) {
    RaiseOSError(error.code().value(), error.code().message(), error.path1().string());
  } catch (const utl::InvalidConfigurationException& error) {
    Raise(classes.fInvalidConfiguration, error.what());
  } catch (const utl::NoDataForModelException& error) {
    Raise(classes.fNoDataForModel, error.what());
  } catch (const utl::NonExistentComponentException& error) {
    Raise(classes.fNonExistentComponent, error.what());
  } catch (const utl::XMLParseException& error) {
    Raise(classes.fXMLParse, error.what());
  } catch (const utl::OrvaneException& error) {
    // Takes the library errors that none of the handlers above matched.
    Raise(classes.fError, error.what());
  } catch (const rootio::Error& error) {
    Raise(classes.fRootFile, error.what());
  } catch (const boost::bad_lexical_cast& error) {
    // A data file attribute that is not a number: the message names it.
    Raise(classes.fInvalidConfiguration, error.what());
  } catch (const std::bad_alloc&) {
    Raise(PyExc_MemoryError, "out of memory");
  } catch (const std::invalid_argument& error) {
    // std::invalid_argument and std::bad_alloc derive from std::exception, so both need their
    // place before the next handler to keep their own Python types.
    Raise(PyExc_ValueError, error.what());
  } catch (const std::exception& error) {
    Raise(classes.fError, error.what());
  } catch (...) {
    Raise(classes.fError, "the library failed with an exception that is no std::exception");
  }
}

// ENOENT when `path` does not exist, EISDIR or ENOTDIR when it is of the
// other kind than `folder` says, EINVAL for a file that is no regular one.
void
RequirePathKind(const std::string& path, const std::string& context, const bool folder)
{
  std::error_code ignored;
  // One lookup serves all the tests below. It follows symbolic links, so a link to a regular file
  // counts as that file, and with the error_code it does not throw.
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (!std::filesystem::exists(status))
    throw PathError(ENOENT, path, context);
  // With folder false, a directory gives true != false and so EISDIR; with folder true, a regular
  // file gives false != true and so ENOTDIR.
  if (std::filesystem::is_directory(status) != folder)
    throw PathError(folder ? ENOTDIR : EISDIR, path, context);
  if (!folder && !std::filesystem::is_regular_file(status))
    throw PathError(EINVAL, path, context, "Not a regular file");
}

}  // namespace

py::str
FileSystemText(const std::string& name)
{
  // Decodes by length, not up to a null byte. A null result means that Python has already set its
  // error, which error_already_set carries on; the two functions below work the same way.
  PyObject* const text = PyUnicode_DecodeFSDefaultAndSize(name.data(), static_cast<Py_ssize_t>(name.size()));
  if (!text)
    throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

py::str
ReplacedText(const std::string& text)
{
  PyObject* const decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
  if (!decoded)
    throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

py::str
PrintableName(const std::string& name)
{
  // The byte 0xE9 alone, for example, becomes the four characters \xe9.
  PyObject* const decoded = PyUnicode_DecodeUTF8(name.data(), static_cast<Py_ssize_t>(name.size()), "backslashreplace");
  if (!decoded)
    throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

void
RequireExistingFile(const std::string& path, const std::string& context)
{
  RequirePathKind(path, context, false);
}

void
RequireExistingFolder(const std::string& path, const std::string& context)
{
  RequirePathKind(path, context, true);
}

void
AddErrors(py::module_& module)
{
  // fError must be set before the others are made, since each passes it as its base. With a null
  // base Python would derive them from Exception, and "except orvane.Error" would miss them.
  ErrorClasses& classes = Classes();
  classes.fError = NewErrorClass(module, "Error", PyExc_Exception,
                                 "Base of the errors of the orvane package; the message is the library's.");
  classes.fInvalidConfiguration =
      NewErrorClass(module, "InvalidConfigurationError", classes.fError,
                    "A configuration or data file lacks an element, holds a value that is no number, "
                    "an unknown unit or model name (utl::InvalidConfigurationException).");
  classes.fNoDataForModel = NewErrorClass(module, "NoDataForModelError", classes.fError,
                                          "A data file of a model is unusable: a histogram missing or "
                                          "malformed, a table short (utl::NoDataForModelException).");
  classes.fNonExistentComponent = NewErrorClass(module, "NonExistentComponentError", classes.fError,
                                                "An unknown model name, a point outside a table "
                                                "(utl::NonExistentComponentException).");
  classes.fXMLParse = NewErrorClass(module, "XMLParseError", classes.fError,
                                    "A configuration file that is not well-formed XML (utl::XMLParseException).");
  classes.fRootFile = NewErrorClass(module, "RootFileError", classes.fError,
                                    "A ROOT file that cannot be read, decoded or written (rootio::Error).");
  // Comes last, when every class pointer that Translate() reads is filled. pybind11 tries later
  // translators first, so this one runs ahead of the built-in one.
  py::register_exception_translator(&Translate);
}

}  // namespace orvane::python
