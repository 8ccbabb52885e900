#ifndef PYTHON_SRC_BROADCAST_H
#define PYTHON_SRC_BROADCAST_H

// The numeric arguments of the package's evaluation functions: each taken as
// an array of real numbers (bool, integer or floating point, read as
// float64), broadcast together and walked in C order by numpy's own
// iterator (NpyIter: numpy's broadcasting rule and errors, zero strides for
// broadcast axes, the result allocated in the broadcast shape), the walk
// running in C++ without the GIL. As numpy's ufuncs do, all-scalar input
// (numbers, 0-d arrays) gives Python floats and anything else float64
// arrays of the broadcast shape.

#include "ReleasedGil.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

struct NpyIter_InternalOnly;  // numpy's NpyIter

namespace orvane::python {

namespace py = pybind11;

/// A numeric argument and its name, for messages.
struct Argument {
  const char* fName;
  py::object fValue;
};

/// `value` as an array of native, aligned float64 (a 0-d one for a
/// number). TypeError for what numpy's arithmetic would not take as real
/// numbers either (None, text, complex, dates, objects), which
/// numpy.asarray(value, float64) would turn into NaN or a number; TypeError
/// for a masked array, whose mask the evaluation could not honour. Needs
/// the GIL.
py::array RealArray(const Argument& argument);

/// numpy's iterator over float64 arrays broadcast together, with a float64
/// result array of the broadcast shape, all in C order.
class ArgumentWalk {
 public:
  /// Needs the GIL; numpy's ValueError when the shapes do not broadcast.
  explicit ArgumentWalk(const std::vector<py::array>& arrays);
  /// Needs the GIL.
  ~ArgumentWalk();
  ArgumentWalk(const ArgumentWalk&) = delete;
  ArgumentWalk& operator=(const ArgumentWalk&) = delete;

  /// C-contiguous, of the broadcast shape (0-d for all-scalar arguments).
  const py::array_t<double>& GetResult() const { return fResult; }
  py::ssize_t GetSize() const { return fSize; }

  // The walk, needing no GIL: Start() goes to the first inner loop (false
  // when there is nothing to walk), Next() to the next (false after the
  // last). Data() holds the arguments' pointers at the loop's start, then
  // the result's, Strides() their steps [bytes], InnerSize() its length.
  bool Start();
  bool Next();
  char* const* Data() const { return fData; }
  const py::ssize_t* Strides() const { return fStrides; }
  py::ssize_t InnerSize() const { return *fInnerSize; }

 private:
  NpyIter_InternalOnly* fIterator = nullptr;
  int (*fNext)(NpyIter_InternalOnly*) = nullptr;
  char** fData = nullptr;
  py::ssize_t* fStrides = nullptr;
  py::ssize_t* fInnerSize = nullptr;
  py::ssize_t fSize = 0;
  py::array_t<double> fResult;
};

template <std::size_t N>
class Broadcast {
 public:
  /// Needs the GIL. Raises TypeError for values that are no real numbers
  /// and numpy's ValueError for shapes that do not broadcast.
  explicit Broadcast(const std::array<Argument, N>& arguments) : fWalk(Arrays(arguments)) {}

  bool IsScalar() const { return fWalk.GetResult().ndim() == 0; }
  std::vector<py::ssize_t> GetShape() const
  {
    const py::array& result = fWalk.GetResult();
    return std::vector<py::ssize_t>(result.shape(), result.shape() + result.ndim());
  }

  /// Calls visit(k, values) for the elements k = 0, 1, … in C order, values
  /// being the N arguments' doubles there. Needs no GIL; one walk at a time.
  template <class Visit>
  void ForEach(Visit&& visit)
  {
    if (!fWalk.Start())
      return;
    char* const* const data = fWalk.Data();
    const py::ssize_t* const strides = fWalk.Strides();
    std::array<double, N> values;
    py::ssize_t k = 0;
    do {
      // Pointers and steps in locals: the compiler keeps them in registers
      // across the model's (opaque, virtual) call.
      std::array<const char*, N> at;
      std::array<py::ssize_t, N> step;
      for (std::size_t i = 0; i < N; ++i) {
        at[i] = data[i];
        step[i] = strides[i];
      }
      const py::ssize_t inner = fWalk.InnerSize();
      for (py::ssize_t j = 0; j < inner; ++j, ++k) {
        for (std::size_t i = 0; i < N; ++i) {
          values[i] = *reinterpret_cast<const double*>(at[i]);
          at[i] += step[i];
        }
        visit(k, values);
      }
    } while (fWalk.Next());
  }

  /// The result array of the broadcast shape; k of ForEach indexes it.
  const py::array_t<double>& GetResult() const { return fWalk.GetResult(); }
  /// Another float64 array of the broadcast shape (needs the GIL).
  py::array_t<double> NewResult() const { return py::array_t<double>(GetShape()); }

  /// `result` as the caller gets it: a float for all-scalar input.
  py::object Finish(const py::array_t<double>& result) const
  {
    if (IsScalar())
      return py::float_(*result.data());
    return result;
  }

 private:
  static std::vector<py::array> Arrays(const std::array<Argument, N>& arguments)
  {
    std::vector<py::array> arrays;
    for (const Argument& argument : arguments)
      arrays.push_back(RealArray(argument));
    return arrays;
  }

  ArgumentWalk fWalk;
};

/// `f(values)` → double for every element of the broadcast arguments, with
/// the GIL released while C++ runs.
template <std::size_t N, class F>
py::object
Evaluate(const std::array<Argument, N>& arguments, F&& f)
{
  Broadcast<N> broadcast(arguments);
  py::array_t<double> result = broadcast.GetResult();
  double* const out = result.mutable_data();
  {
    ReleasedGil released;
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
