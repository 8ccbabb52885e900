#ifndef ORVANE_PYTHON_BINDINGS_H
#define ORVANE_PYTHON_BINDINGS_H

// The parts of the extension module orvane._orvane, each adding its classes.

#include <pybind11/pybind11.h>

namespace orvane::python {

void AddTankResponse(pybind11::module_& module);
void AddEMComponent(pybind11::module_& module);
void AddMuonProfile(pybind11::module_& module);
void AddTankSimulator(pybind11::module_& module);
void AddRoot(pybind11::module_& module);

}  // namespace orvane::python

#endif
