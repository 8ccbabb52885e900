// SPDX-License-Identifier: BSD-3-Clause
#include "ArgumentHints.h"

#include <RangeMessages.h>
#include <Table.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Units.h>

#include <pybind11/numpy.h>

#include <cmath>
#include <limits>

namespace orvane::python {

namespace py = pybind11;

namespace {

// Set by AddRangeWarning, which has to run before the first warning. The reference is held here
// and not released.
PyObject* gRangeWarning = nullptr;

// The values of an argument that lie below `low` or above `high`: how many
// of how many, and the first of them.
struct Outside {
  // While fCount is 0, fFirst is NaN and means nothing.
  py::ssize_t fCount = 0;
  py::ssize_t fOf = 0;
  double fFirst = std::numeric_limits<double>::quiet_NaN();
};

// Scans a number or an array of real numbers; anything else (None, text,
// complex numbers, objects) is left to the evaluation, which refuses it.
Outside
Scan(const py::handle& value, const double low, const double high)
{
  Outside outside;
  auto visit = [&](const double x) {
    ++outside.fOf;
    // Both limits belong to the range, and NaN fails both comparisons, so it counts as a value but
    // not as outside. With limits 0 and 1, the values 0.5, 1, 2, 3 give fCount 2, fOf 4 and fFirst
    // 2.
    if (x < low || x > high) {
      if (!outside.fCount)
        outside.fFirst = x;
      ++outside.fCount;
    }
  };
  PyObject* const object = value.ptr();
  if (PyFloat_Check(object)) {  // numpy.float64 too
    visit(PyFloat_AS_DOUBLE(object));
    return outside;
  }
  if (PyLong_Check(object)) {  // bool too
    const double x = PyLong_AsDouble(object);
    // -1.0 is also a legitimate value, so only a pending Python error marks a failure. It must be
    // cleared, or it would surface later in an unrelated call.
    if (x == -1.0 && PyErr_Occurred()) {
      PyErr_Clear();  // too large for a double: the evaluation says so
      return outside;
    }
    visit(x);
    return outside;
  }
  py::array array = py::array::ensure(value);
  // Kinds b, i, u and f are bool, signed, unsigned and floating point. The test precedes the
  // conversion below, whose forcecast would also accept other kinds.
  if (!array || std::string("biuf").find(array.dtype().kind()) == std::string::npos)
    return outside;
  // A contiguous array of doubles in C order, so that one flat index reaches each element whatever
  // the shape; "first" therefore means first in C order.
  const auto doubles = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!doubles)
    return outside;
  const double* const data = doubles.data();
  for (py::ssize_t i = 0; i < doubles.size(); ++i)
    visit(data[i]);
  return outside;
}

// " (3 of 10 values)" where more than one value of an array is outside.
std::string
HowMany(const Outside& outside)
{
  // A single value outside needs no count, as the message already quotes it.
  return outside.fCount > 1 ? " (" + std::to_string(outside.fCount) + " of " + std::to_string(outside.fOf) + " values)"
                            : "";
}

}  // namespace

void
WarnOfRange(const std::string& message)
{
  // stacklevel 1: the line of Python that called the model.
  if (PyErr_WarnEx(gRangeWarning, message.c_str(), 1) < 0)
    throw py::error_already_set();  // warnings turned into errors
}

void
AddRangeWarning(py::module_& module)
{
  gRangeWarning = PyErr_NewExceptionWithDoc(
      "orvane.RangeWarning",
      "A model was asked outside the zenith or distance range it is meant for; the message names\n"
      "the argument, its value, the model's range and what the model does there.",
      PyExc_UserWarning, nullptr);
  if (!gRangeWarning)
    throw py::error_already_set();
  // The module gets a reference of its own; the one from the creation stays with gRangeWarning,
  // which remains valid even if the attribute is removed.
  module.attr("RangeWarning") = py::reinterpret_borrow<py::object>(gRangeWarning);
}

// Points into the registry's descriptor, not to a copy. The checks below take nullptr as "not
// known" and warn all the same.
const tls::OutsideRange*
OutsideRangeOf(const tls::ModelFamily family, const std::string& name)
{
  const tls::ModelDescriptor* const descriptor = tls::FindModel(family, name);
  return descriptor ? &descriptor->fOutside : nullptr;
}

void
CheckZenith(const char* const argument, const py::handle& theta, const double low, const double high,
            const std::string& model, const tls::OutsideRange* const outside, const bool sayEdge)
{
  // Scan reports values strictly above its upper limit, but 2 itself must be refused too, so the
  // limit is the largest double below 2: 1.99 passes, 2 and 30 do not. This check comes before the
  // model is considered, so it holds for models that ignore the zenith as well.
  const Outside degrees = Scan(theta, -std::numeric_limits<double>::infinity(), std::nextafter(kNoZenithFrom, 0.0));
  if (degrees.fCount)
    throw py::value_error(std::string(argument) + " " + ShortNumber(degrees.fFirst, 6) +
                          " rad is not a zenith (2 rad or more): did you mean degrees? multiply by orvane.units.deg");
  // A known model without a zenith wording does not use the zenith, so there is nothing to warn
  // of.
  if (outside && !outside->fZenith)
    return;
  const Outside found = Scan(theta, low, high);
  if (!found.fCount)
    return;
  // The scan works in radians, the message in degrees: the value and both limits are divided by
  // utl::degree.
  std::string message = OutsideRangeMessage("zenith", ShortNumber(found.fFirst / utl::degree, 6), low / utl::degree,
                                            high / utl::degree, "deg", model, outside ? outside->fZenith : nullptr);
  // Names the limit on the side of the first value outside: for a range of 0 to 60 deg and a value
  // of 70 deg, that is 60 deg.
  if (sayEdge)
    message += ", " + ShortNumber((found.fFirst < low ? low : high) / utl::degree, 6) + " deg";
  WarnOfRange(std::string(argument) + ": " + message + HowMany(found));
}

void
CheckDistance(const char* const argument, const py::handle& r, const double low, const double high,
              const std::string& model, const tls::OutsideRange* const outside)
{
  // With 0 as the lower limit and infinity as the upper one, only negative values are found; 0 is
  // a valid distance.
  const Outside negative = Scan(r, 0, std::numeric_limits<double>::infinity());
  if (negative.fCount)
    throw py::value_error(std::string(argument) + " " + ShortNumber(negative.fFirst, 6) +
                          " m is negative: a distance from the shower axis is 0 or more [m]");
  if (outside && !outside->fDistance)
    return;
  // Distances are already in metres, so unlike the zenith they go into the message unconverted. An
  // array gives one warning, with the first value outside and the count.
  const Outside found = Scan(r, low, high);
  if (found.fCount)
    WarnOfRange(std::string(argument) + ": " +
                OutsideRangeMessage("distance", ShortNumber(found.fFirst, 6), low, high, "m", model,
                                    outside ? outside->fDistance : nullptr) +
                HowMany(found));
}

// Throws only when the name belongs to another family. A name that no family knows is returned
// unchanged, leaving the verdict to the code that uses the element.
utl::Branch
RequireFamily(const utl::Branch& element, const tls::ModelFamily family)
{
  const std::string name = element.GetName();
  // The wanted family is asked first, so a name that occurs in several families is accepted.
  if (tls::FindModel(family, name))
    return element;
  for (const tls::ModelFamily other :
       {tls::ModelFamily::eTankResponse, tls::ModelFamily::eEMComponent, tls::ModelFamily::eMuonProfile})
    if (other != family && tls::FindModel(other, name))
      throw utl::InvalidConfigurationException(name + " is " + tls::FamilyDescription(other) + ": use orvane." +
                                               tls::FamilyClass(other) + " for it, not orvane." +
                                               tls::FamilyClass(family));
  return element;
}

}  // namespace orvane::python
