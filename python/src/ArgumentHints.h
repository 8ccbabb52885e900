// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_ARGUMENTHINTS_H
#define PYTHON_SRC_ARGUMENTHINTS_H

// What the orvane tool says of its arguments, said by the Python package:
// orvane.RangeWarning for a zenith or distance outside a model's range (the
// tool's sentence, once per call and argument), ValueError for a zenith of
// 2 rad or more (degrees taken for radians) or a negative distance, and the
// class to use for a configuration of another model family. Each check
// takes an argument as the caller got it (a number or anything numpy turns
// into an array of real numbers) and leaves other input to the evaluation's
// own type checks. The callers hold the GIL.

#include <tls/ModelRegistry.h>
#include <utl/Branch.h>

#include <pybind11/pybind11.h>

#include <string>

namespace orvane::python {

/// Zeniths from this on [rad] are refused as degrees taken for radians: 2
/// rad is 115 deg, below the horizon, and 2 deg is above it.
inline constexpr double kNoZenithFrom = 2;

/// Adds orvane.RangeWarning (a UserWarning) to the module.
void AddRangeWarning(pybind11::module_& module);

/// orvane.RangeWarning with `message`, pointing at the calling line of
/// Python; error_already_set where warnings are turned into errors.
void WarnOfRange(const std::string& message);

/// The registry's wording of what the model `name` of `family` does outside
/// its range; nullptr where the registry does not know it.
const tls::OutsideRange* OutsideRangeOf(tls::ModelFamily family, const std::string& name);

/// ValueError for a zenith `argument` of 2 rad or more; RangeWarning when a
/// zenith lies outside [low, high] [rad] of the model `model` and the model
/// uses it (`outside` null: not known, so warned of). With `sayEdge` the
/// warning ends with the edge the model takes instead, as the tool's
/// em-ratio says it.
void CheckZenith(const char* argument, const pybind11::handle& theta, double low, double high, const std::string& model,
                 const tls::OutsideRange* outside, bool sayEdge = false);

/// ValueError for a negative distance `argument`; RangeWarning when it lies
/// outside [low, high] [m] and the model uses it.
void CheckDistance(const char* argument, const pybind11::handle& r, double low, double high, const std::string& model,
                   const tls::OutsideRange* outside);

/// `element`; InvalidConfigurationError naming the class to use when it is a
/// model of another family than `family` (a muon profile given to
/// orvane.TankResponse).
utl::Branch RequireFamily(const utl::Branch& element, tls::ModelFamily family);

}  // namespace orvane::python

#endif
