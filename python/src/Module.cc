// SPDX-License-Identifier: BSD-3-Clause
// orvane._orvane: the library's models, the tabulated tank simulator and the
// ROOT-file layer for Python. The package orvane (orvane/__init__.py)
// re-exports it; every formula stays in the library.

#include "ArgumentHints.h"
#include "Bindings.h"
#include "Errors.h"
#include "LibraryOutput.h"

#include <OrvaneTools/Version.h>
#include <utl/Units.h>

#include <pybind11/pybind11.h>

namespace py = pybind11;

// The name given here must match the extension's file name: the macro defines PyInit__orvane, the
// function the interpreter looks up on import.
PYBIND11_MODULE(_orvane, module)
{
  module.doc() = "The C++ half of the orvane package (import orvane instead).";
  module.attr("__version__") = ORVANETOOLS_VERSION_STRING;

  py::dict units;
  // The values are utl's own constants, so that a factor used in Python is the very one the C++
  // code uses.
  const std::pair<const char*, double> kUnits[] = {
      {"m", utl::m},     {"cm", utl::cm},   {"mm", utl::mm},   {"km", utl::km},
      {"ns", utl::ns},   {"s", utl::s},     {"eV", utl::eV},   {"keV", utl::keV},
      {"MeV", utl::MeV}, {"GeV", utl::GeV}, {"TeV", utl::TeV}, {"PeV", utl::PeV},
      {"EeV", utl::EeV}, {"rad", utl::rad}, {"deg", utl::deg}, {"degree", utl::degree}};
  for (const auto& [name, value] : kUnits)
    units[name] = value;
  module.attr("_units") = units;

  using Target = orvane::python::LibraryOutput::Target;
  // Registered before the functions that take and return it, so that their generated signatures
  // show the Python type instead of the C++ name.
  py::enum_<Target>(module, "_LibraryOutput")
      .value("stderr", Target::eStandardError)
      .value("quiet", Target::eQuiet)
      .value("stdout", Target::eStandardOutput);
  module.def("_set_library_output", &orvane::python::LibraryOutput::SetTarget);
  module.def("_get_library_output", &orvane::python::LibraryOutput::GetTarget);

  // An exception from one of these calls makes the whole import fail, so that a caller does not
  // get a module with some of its classes missing.
  orvane::python::AddErrors(module);
  orvane::python::AddRangeWarning(module);
  orvane::python::AddTankResponse(module);
  orvane::python::AddEMComponent(module);
  orvane::python::AddMuonProfile(module);
  orvane::python::AddTankSimulator(module);
  orvane::python::AddRoot(module);
  py::module_ geometry = module.def_submodule("_geometry", "Shower-plane geometry (orvane.geometry).");
  orvane::python::AddGeometry(geometry);
  orvane::python::AddReco(module);
  orvane::python::AddStudy(module);
  orvane::python::AddCommandLine(module);
}
