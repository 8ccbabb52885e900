#ifndef ORVANE_PYTHON_BROADCAST_H
#define ORVANE_PYTHON_BROADCAST_H

// The numeric arguments of the package's evaluation functions: each taken as
// float64 (numpy.asarray), all broadcast together by numpy's rule, then
// walked element by element in C order by C++ without the GIL. As numpy's
// ufuncs do, all-scalar input (numbers, 0-d arrays) gives Python floats and
// anything else float64 arrays of the broadcast shape.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane::python {

namespace py = pybind11;

template <std::size_t N>
class Broadcast {
 public:
  /// Needs the GIL. Raises (as numpy does) for values that are no numbers
  /// and for shapes that do not broadcast.
  explicit Broadcast(const std::array<py::object, N>& arguments)
  {
    // numpy.asarray(x, float64), looked up once per process (and kept to its end).
    static const py::handle asarray = py::object(py::module_::import("numpy").attr("asarray")).release();
    static const py::handle float64 = py::object(py::module_::import("numpy").attr("float64")).release();
    std::size_t ndim = 0;
    for (std::size_t i = 0; i < N; ++i) {
      fArrays[i] = py::reinterpret_borrow<py::array>(asarray(arguments[i], float64));
      ndim = std::max(ndim, static_cast<std::size_t>(fArrays[i].ndim()));
    }
    // numpy's rule, axes aligned from the last: equal extents, or 1, or absent;
    // an argument of extent 1 (or without the axis) is read with stride 0.
    fShape.assign(ndim, 1);
    for (std::size_t i = 0; i < N; ++i) {
      const std::size_t offset = ndim - static_cast<std::size_t>(fArrays[i].ndim());
      for (std::size_t a = offset; a < ndim; ++a) {
        const py::ssize_t extent = fArrays[i].shape(static_cast<py::ssize_t>(a - offset));
        if (extent != 1 && fShape[a] != 1 && extent != fShape[a])
          throw py::value_error("shape mismatch: arguments of shapes " + Shapes() + " cannot be broadcast together");
        if (extent != 1)
          fShape[a] = extent;
      }
    }
    for (std::size_t i = 0; i < N; ++i) {
      fData[i] = static_cast<const char*>(fArrays[i].data());
      fStrides[i].assign(ndim, 0);
      const std::size_t offset = ndim - static_cast<std::size_t>(fArrays[i].ndim());
      for (std::size_t a = offset; a < ndim; ++a)
        if (fArrays[i].shape(static_cast<py::ssize_t>(a - offset)) == fShape[a])
          fStrides[i][a] = fArrays[i].strides(static_cast<py::ssize_t>(a - offset));
    }
  }

  bool IsScalar() const { return fShape.empty(); }
  const std::vector<py::ssize_t>& GetShape() const { return fShape; }
  py::ssize_t GetSize() const
  {
    py::ssize_t size = 1;
    for (const py::ssize_t extent : fShape)
      size *= extent;
    return size;
  }

  /// Calls visit(k, values) for the elements k = 0, 1, … in C order, values
  /// being the N arguments' doubles there. Needs no GIL.
  template <class Visit>
  void ForEach(Visit&& visit) const
  {
    const std::size_t ndim = fShape.size();
    if (GetSize() == 0)
      return;
    std::array<double, N> values;
    if (ndim == 0) {
      for (std::size_t i = 0; i < N; ++i)
        values[i] = *reinterpret_cast<const double*>(fData[i]);
      visit(py::ssize_t(0), values);
      return;
    }
    // Pointers and steps in locals: the compiler keeps them in registers
    // across the model's (opaque, virtual) call.
    std::array<py::ssize_t, N> step;
    for (std::size_t i = 0; i < N; ++i)
      step[i] = fStrides[i][ndim - 1];
    std::vector<py::ssize_t> index(ndim, 0);
    const py::ssize_t inner = fShape[ndim - 1];
    py::ssize_t k = 0;
    for (;;) {
      std::array<const char*, N> at = fData;
      for (std::size_t i = 0; i < N; ++i)
        for (std::size_t a = 0; a + 1 < ndim; ++a)
          at[i] += index[a] * fStrides[i][a];
      for (py::ssize_t j = 0; j < inner; ++j, ++k) {
        for (std::size_t i = 0; i < N; ++i) {
          values[i] = *reinterpret_cast<const double*>(at[i]);
          at[i] += step[i];
        }
        visit(k, values);
      }
      // Next row: the odometer over the outer axes.
      std::size_t axis = ndim - 1;
      while (axis > 0 && ++index[axis - 1] == fShape[axis - 1]) {
        index[axis - 1] = 0;
        --axis;
      }
      if (axis == 0)
        return;
    }
  }

  /// A new float64 array of the broadcast shape (needs the GIL).
  py::array_t<double> NewResult() const { return py::array_t<double>(fShape); }

  /// `result` as the caller gets it: a float for all-scalar input.
  py::object Finish(const py::array_t<double>& result) const
  {
    if (IsScalar())
      return py::float_(*result.data());
    return result;
  }

 private:
  /// The arguments' shapes, "(3,), (4, 1)", for messages.
  std::string Shapes() const
  {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
      text += i ? ", (" : "(";
      for (py::ssize_t a = 0; a < fArrays[i].ndim(); ++a)
        text += (a ? ", " : "") + std::to_string(fArrays[i].shape(a));
      text += fArrays[i].ndim() == 1 ? ",)" : ")";
    }
    return text;
  }

  std::vector<py::ssize_t> fShape;
  std::array<py::array, N> fArrays;
  std::array<const char*, N> fData{};
  std::array<std::vector<py::ssize_t>, N> fStrides;
};

/// `f(values)` → double for every element of the broadcast arguments, with
/// the GIL released while C++ runs.
template <std::size_t N, class F>
py::object
Evaluate(const std::array<py::object, N>& arguments, F&& f)
{
  const Broadcast<N> broadcast(arguments);
  py::array_t<double> result = broadcast.NewResult();
  double* const out = result.mutable_data();
  {
    py::gil_scoped_release released;
    broadcast.ForEach([&](const py::ssize_t k, const std::array<double, N>& v) { out[k] = f(v); });
  }
  return broadcast.Finish(result);
}

/// The shortest text that reads back as `value`; needs no GIL.
inline std::string
FormatNumber(const double value)
{
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

/// A muon count given as a double: a whole number from 0 up, else
/// ValueError (raised once the GIL is back).
inline unsigned long
MuonCount(const double n, const char* argument)
{
  // 2^64: the first double past the counts an unsigned long holds.
  if (!(n >= 0 && n < 18446744073709551616.0) || static_cast<double>(static_cast<unsigned long>(n)) != n)
    throw py::value_error(std::string(argument) + " must be whole numbers >= 0, found " + FormatNumber(n));
  return static_cast<unsigned long>(n);
}

}  // namespace orvane::python

#endif
