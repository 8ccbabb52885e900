// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_BINDINGS_H
#define PYTHON_SRC_BINDINGS_H

// The parts of the extension module orvane._orvane, each adding its classes.

#include <pybind11/pybind11.h>

#include <functional>
#include <string>

namespace TabulatedTankSimulatorNS {
class TankResponse;
}

namespace tls {
class VTankResponse;
class EMComponent;
class MuonProfile;
}  // namespace tls

namespace orvane::python {

void AddTankResponse(pybind11::module_& module);
void AddEMComponent(pybind11::module_& module);
void AddMuonProfile(pybind11::module_& module);
void AddTankSimulator(pybind11::module_& module);
void AddRoot(pybind11::module_& module);
void AddGeometry(pybind11::module_& module);
void AddReco(pybind11::module_& module);
void AddStudy(pybind11::module_& module);
void AddCommandLine(pybind11::module_& module);

/// `object` as the bound class `Bound`, whose Python name is `name`
/// ("orvane.TankResponse"); TypeError naming what it is otherwise.
template <class Bound>
Bound&
RequireBound(const pybind11::handle& object, const char* name)
{
  if (!pybind11::isinstance<Bound>(object))
    throw pybind11::type_error(std::string("an ") + name + " is needed, not " +
                               std::string(pybind11::str(object.get_type())));
  return object.cast<Bound&>();
}

/// The models held by the package's objects, for the parts built on them
/// (orvane.reco). Each throws TypeError for another kind of object.
const tls::VTankResponse& TankResponseModel(const pybind11::handle& tankResponse);
const tls::EMComponent& EMComponentModel(const pybind11::handle& emComponent);
/// The tables of an orvane.TankSimulator (TypeError for another object).
const TabulatedTankSimulatorNS::TankResponse& TankSimulatorModel(const pybind11::handle& tankSimulator);
/// Ground positions (x, y) [m] of the stations on the ray from the core
/// through (x, y) at the shower-plane distances `distances` [m] (any shape;
/// the results have it), projected at zenith theta and azimuth phi [rad]:
/// tls::StationsOnRay. Needs the GIL.
pybind11::tuple StationsOnRay(double x, double y, double theta, double phi, const pybind11::object& distances);

/// Calls `use` with the muon profile's model, its lock held and the GIL
/// released, as the profile's own evaluations do.
void WithMuonProfile(const pybind11::handle& muonProfile, const std::function<void(tls::MuonProfile&)>& use);

}  // namespace orvane::python

#endif
