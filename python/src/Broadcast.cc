// SPDX-License-Identifier: BSD-3-Clause
#include "Broadcast.h"

// numpy's C interface, for its iterator; only this file uses it.
#define NPY_NO_DEPRECATED_API NPY_1_7_API_VERSION
#include <numpy/arrayobject.h>

#include <string>

namespace orvane::python {

namespace {

// numpy's C interface table, loaded once (with the GIL).
void
RequireNumpyApi()
{
  static const bool loaded = [] {
    if (_import_array() < 0)
      throw py::error_already_set();
    return true;
  }();
  (void)loaded;
}

}  // namespace

py::array
RealArray(const Argument& argument)
{
  // Looked up once per process (and kept to its end).
  static const py::handle numpy = py::module_::import("numpy").release();
  static const py::handle asarray = py::object(numpy.attr("asarray")).release();
  static const py::handle float64 = py::object(numpy.attr("float64")).release();
  static const py::handle copy = py::object(numpy.attr("array")).release();
  static const py::handle masked = py::object(numpy.attr("ma").attr("MaskedArray")).release();

  const py::object& value = argument.fValue;
  // Python numbers, an int beyond 64 bits included, as floats.
  if (PyFloat_CheckExact(value.ptr()) || PyLong_CheckExact(value.ptr()))
    return py::reinterpret_steal<py::array>(asarray(value, float64).release());
  if (py::isinstance(value, masked))
    throw py::type_error(std::string(argument.fName) +
                         ": a masked array's mask would be ignored; pass a.filled(numpy.nan) or a.compressed()");
  py::array array = py::reinterpret_steal<py::array>(asarray(value).release());
  const char kind = array.dtype().kind();
  if (kind != 'b' && kind != 'i' && kind != 'u' && kind != 'f') {
    const std::string found = array.ndim() == 0 && !py::isinstance<py::array>(value)
                                  ? std::string(py::str(value.get_type().attr("__name__")))
                                  : "an array of dtype " + std::string(py::str(array.dtype()));
    throw py::type_error(std::string(argument.fName) + " must be real numbers (bool, int or float), not " + found);
  }
  auto* const raw = reinterpret_cast<PyArrayObject*>(array.ptr());
  if (PyArray_TYPE(raw) != NPY_DOUBLE || !PyArray_ISNOTSWAPPED(raw))
    return py::reinterpret_steal<py::array>(asarray(array, float64).release());
  // The walk reads doubles in place: they must be aligned (a field of a
  // structured array or a buffer at an odd offset need not be).
  if (!PyArray_ISALIGNED(raw))
    return py::reinterpret_steal<py::array>(copy(array, float64).release());
  return array;
}

ArgumentWalk::ArgumentWalk(const std::vector<py::array>& arrays)
{
  RequireNumpyApi();
  const std::size_t n = arrays.size();
  std::vector<PyArrayObject*> operands;
  std::vector<npy_uint32> flags;
  std::vector<PyArray_Descr*> types(n + 1, nullptr);
  for (const py::array& array : arrays) {
    operands.push_back(reinterpret_cast<PyArrayObject*>(array.ptr()));
    flags.push_back(NPY_ITER_READONLY);
  }
  // The result, allocated by the iterator in the broadcast shape.
  operands.push_back(nullptr);
  flags.push_back(NPY_ITER_WRITEONLY | NPY_ITER_ALLOCATE);
  const py::object resultType =
      py::reinterpret_steal<py::object>(reinterpret_cast<PyObject*>(PyArray_DescrFromType(NPY_DOUBLE)));
  types[n] = reinterpret_cast<PyArray_Descr*>(resultType.ptr());
  // C order throughout: the models that keep a per-shower state see the
  // elements as calls made one by one would; no casting: RealArray made
  // every argument float64 already, so that no buffer is needed.
  NpyIter* const iterator =
      NpyIter_MultiNew(static_cast<int>(n + 1), operands.data(), NPY_ITER_EXTERNAL_LOOP | NPY_ITER_ZEROSIZE_OK,
                       NPY_CORDER, NPY_NO_CASTING, flags.data(), types.data());
  if (!iterator)
    throw py::error_already_set();
  fIterator = iterator;
  fResult =
      py::reinterpret_borrow<py::array_t<double>>(reinterpret_cast<PyObject*>(NpyIter_GetOperandArray(iterator)[n]));
  fSize = NpyIter_GetIterSize(iterator);
  if (fSize > 0) {
    NpyIter_IterNextFunc* const next = NpyIter_GetIterNext(iterator, nullptr);
    if (!next) {
      NpyIter_Deallocate(iterator);
      fIterator = nullptr;
      throw py::error_already_set();
    }
    fNext = next;
    fData = NpyIter_GetDataPtrArray(iterator);
    fStrides = NpyIter_GetInnerStrideArray(iterator);
    fInnerSize = NpyIter_GetInnerLoopSizePtr(iterator);
  }
}

ArgumentWalk::~ArgumentWalk()
{
  if (fIterator)
    NpyIter_Deallocate(fIterator);
}

bool
ArgumentWalk::Start()
{
  if (fSize == 0)
    return false;
  char* ignored = nullptr;
  return NpyIter_Reset(fIterator, &ignored) == NPY_SUCCEED;
}

bool
ArgumentWalk::Next()
{
  return fNext(fIterator) != 0;
}

}  // namespace orvane::python
