// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_SCALARMETHOD_H
#define PYTHON_SRC_SCALARMETHOD_H

// A method of a bound class answered without pybind11's dispatcher when it
// is called with positional scalars: pybind11 spends some 150 ns choosing
// an overload and converting arguments, several times the model's work, on
// every call. The method becomes a vectorcall method descriptor; a call of
// exactly N positional Python floats or ints (Broadcast.h's ScalarValues)
// is answered by Scalar::Call, the C++ object found from `self`; any other
// call (arrays, keywords, other types, arguments the package warns of or
// refuses, and any call whose answer throws,
// so that errors come out as pybind11 translates them) goes to the pybind11
// function it replaced, unchanged. The numbers are those of the pybind11
// function: Scalar::Call is the same C++ call.

#include "Broadcast.h"

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>

namespace orvane::python {

namespace py = pybind11;

/// Scalar: a type with `static constexpr const char* kName` (the method),
/// `static constexpr std::size_t kArguments`, a typedef `Bound` (the bound
/// C++ class), `static bool Quiet(const Bound&, const std::array<double,
/// kArguments>&)` (true when the pybind11 function would neither warn nor
/// hint; false sends the call that way) and `static double Call(const
/// Bound&, const std::array<double, kArguments>&)`, which may throw (the
/// call then goes the pybind11 way).
template <class Scalar>
class ScalarMethod {
 public:
  /// Puts the fast method in the place of `Scalar::kName` of `type`, which
  /// must already be defined by pybind11 (its docstring is kept).
  static void Install(const py::handle& type)
  {
    // Kept for the life of the process: the method may be called until the
    // interpreter ends, and a static py::object would be released after it.
    fgFallback = py::getattr(type, Scalar::kName).release().ptr();
    static PyMethodDef definition = {Scalar::kName, reinterpret_cast<PyCFunction>(reinterpret_cast<void*>(&Fast)),
                                     METH_FASTCALL | METH_KEYWORDS, nullptr};
    const py::object doc = py::getattr(py::handle(fgFallback), "__doc__", py::none());
    static std::string docText;
    if (!doc.is_none())
      docText = doc.cast<std::string>();
    definition.ml_doc = docText.c_str();
    PyObject* const descriptor = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type.ptr()), &definition);
    if (!descriptor)
      throw py::error_already_set();
    py::setattr(type, Scalar::kName, py::reinterpret_steal<py::object>(descriptor));
  }

 private:
  static PyObject* Fast(PyObject* self, PyObject* const* args, const Py_ssize_t nargs, PyObject* kwnames)
  {
    if (!kwnames && nargs == static_cast<Py_ssize_t>(Scalar::kArguments)) {
      std::array<Argument, Scalar::kArguments> arguments;
      for (std::size_t i = 0; i < Scalar::kArguments; ++i)
        arguments[i] = {"", py::reinterpret_borrow<py::object>(args[i])};
      std::array<double, Scalar::kArguments> values;
      if (ScalarValues(arguments, values)) {
        try {
          const typename Scalar::Bound& bound = py::handle(self).cast<const typename Scalar::Bound&>();
          // A call the package has something to say about (a warning, a
          // hint) is the pybind11 function's, which says it.
          if (Scalar::Quiet(bound, values))
            return PyFloat_FromDouble(Scalar::Call(bound, values));
        } catch (...) {
          // Raised again, and translated, by the pybind11 function below.
        }
      }
    }
    return Fallback(self, args, nargs, kwnames);
  }

  // The pybind11 function with `self` in front of the arguments.
  static PyObject* Fallback(PyObject* self, PyObject* const* args, const Py_ssize_t nargs, PyObject* kwnames)
  {
    const Py_ssize_t keywords = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    PyObject* stack[16];
    if (nargs + keywords + 1 > 16) {
      PyErr_SetString(PyExc_TypeError, "too many arguments");
      return nullptr;
    }
    stack[0] = self;
    for (Py_ssize_t i = 0; i < nargs + keywords; ++i)
      stack[i + 1] = args[i];
    return PyObject_Vectorcall(fgFallback, stack, static_cast<std::size_t>(nargs + 1), kwnames);
  }

  static inline PyObject* fgFallback = nullptr;
};

}  // namespace orvane::python

#endif
