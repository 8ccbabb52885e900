// SPDX-License-Identifier: BSD-3-Clause
// orvane.EMComponent: the EM-to-muon signal ratio of a station, evaluated
// over numpy arrays.

#include "ArgumentHints.h"
#include "Bindings.h"
#include "Broadcast.h"
#include "ConfigElement.h"
#include "Errors.h"
#include "ModelDocs.h"

#include <InclinedShowers/EMComponent/ZenithClamp.h>
#include <tls/EMComponent.h>
#include <tls/ShowerPlaneGeometry.h>

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// The object behind the Python class: it is built completely by its constructor or not at all, and
// its methods are const, so evaluations only read the model. The functions bound below go through
// CheckQuery() first where they take arrays of zeniths, then hand GetModel() to Evaluate().
class EMComponent {
 public:
  // Each initializer uses the member before it: the path finds the element, and the element builds
  // the model. An exception from any step leaves no object behind, so a constructed EMComponent
  // holds a model.
  EMComponent(const py::object& config, const std::optional<std::string>& element) :
    fConfig(PathArgument(config)),
    fBranch(RequireFamily(
        FindConfigElement(fConfig, element, &tls::EMComponent::IsModelName, tls::EMComponent::ModelNames()),
        tls::ModelFamily::eEMComponent)),
    fModel(BuildModel(fBranch, [&] { return tls::EMComponent(fBranch); }))
  {}

  std::string GetName() const { return fBranch.GetName(); }
  const std::string& GetConfig() const { return fConfig; }
  const tls::EMComponent& GetModel() const { return fModel; }

  /// The tool's error and warning for a query at zenith theta; the models
  /// take the nearest edge of their range, which the warning names.
  void CheckQuery(const py::handle& theta) const
  {
    const std::string name = GetName();
    // Runs on the whole theta argument as Python passed it, before broadcasting, and needs the
    // GIL. It must therefore stay outside the walk, which runs without the GIL.
    CheckZenith("theta", theta, fModel.GetThetaMin(), fModel.GetThetaMax(), name,
                OutsideRangeOf(tls::ModelFamily::eEMComponent, name), true);
  }

 private:
  // Members are initialized in the order of declaration, whatever the order in the constructor's
  // list. Moving fBranch above fConfig, or fModel above fBranch, would read a member that is not
  // yet constructed.
  std::string fConfig;
  utl::Branch fBranch;
  tls::EMComponent fModel;
};

using Arguments = std::array<Argument, 4>;
using Values = std::array<double, 4>;

// The text holds the placeholder {models}, so it goes through WithModelNames() before it is
// registered as the class documentation.
const char* const kClassDoc = R"(An EM component model: the ratio S_em/S_mu of the electromagnetic to
the muonic signal of a station at ground position (x, y) [m] from the
shower core (x east, y north) for a shower of zenith theta and azimuth phi
[rad, phi from east towards north].

EMComponent(config, element=None) builds the model that a configuration
element names ({models}): `element` picks the element of that name (the top one, else the first
below it); None takes the first element named after one of the models, as
`orvane em-ratio` does without --model.

The evaluations broadcast their arguments as numpy does (a float for
all-scalar input, else a float64 array) and run without the GIL.)";

// A query of the station (x, y) and the shower (theta, phi) over arrays; the
// third argument, read by no model, is 0.
auto
OfStation(double (tls::EMComponent::*query)(double, double, double, double, double) const)
{
  // One lambda serves every query of this signature: it captures the member pointer by value, so
  // it stays valid after OfStation() has returned. Its parameter types tell pybind11 how to
  // convert the call, and py::object leaves the numeric checks to RealArray().
  return [query](const EMComponent& e, py::object x, py::object y, py::object theta, py::object phi) {
    e.CheckQuery(theta);
    const tls::EMComponent& model = e.GetModel();
    // The four values move to five parameters: v[2] is theta but goes to the fourth place, after
    // the constant 0. With x of shape (3, 1), phi of shape (4,) and scalar y and theta, the query
    // runs 12 times and the result has shape (3, 4).
    return Evaluate(Arguments{{{"x", x}, {"y", y}, {"theta", theta}, {"phi", phi}}},
                    [&](const Values& v) { return (model.*query)(v[0], v[1], 0, v[2], v[3]); });
  };
}

// A function of the station and the shower (the library's geometry) at the
// zenith clamped into the model's range, over arrays.
auto
OfClampedStation(double (*function)(double, double, double, double))
{
  return [function](const EMComponent& e, py::object x, py::object y, py::object theta, py::object phi) {
    e.CheckQuery(theta);
    // The range is read once, ahead of the walk, so that the per-element function works on two
    // plain doubles.
    const double thetaMin = e.GetModel().GetThetaMin();
    const double thetaMax = e.GetModel().GetThetaMax();
    // Only theta is changed on its way in; x, y and phi reach the geometry function as given. A
    // theta above thetaMax is evaluated at thetaMax, the same zenith the model takes.
    return Evaluate(Arguments{{{"x", x}, {"y", y}, {"theta", theta}, {"phi", phi}}}, [&](const Values& v) {
      return function(v[0], v[1], tls::ClampZenith(v[2], thetaMin, thetaMax), v[3]);
    });
  };
}

}  // namespace

// The reference points into the C++ object that the Python object owns, so a caller has to keep
// emComponent alive for as long as it uses the model.
const tls::EMComponent&
EMComponentModel(const py::handle& emComponent)
{
  return RequireBound<EMComponent>(emComponent, "orvane.EMComponent").GetModel();
}

void
AddEMComponent(py::module_& module)
{
  // Static, so the pointer from c_str() stays valid after this function returns.
  static const std::string doc = WithModelNames(kClassDoc, tls::ModelFamily::eEMComponent);
  py::class_<EMComponent>(module, "EMComponent", doc.c_str())
      .def(py::init<const py::object&, const std::optional<std::string>&>(), "config"_a, "element"_a = py::none())
      .def_property_readonly("name", &EMComponent::GetName, "The model's element name, e.g. \"EMComponentZor\".")
      .def_property_readonly(
          "theta_range",
          [](const EMComponent& e) { return std::make_pair(e.GetModel().GetThetaMin(), e.GetModel().GetThetaMax()); },
          "(lowest, highest) zenith [rad]; zeniths outside are clamped into it.")
      .def("signal_ratio", OfStation(&tls::EMComponent::SignalRatio), "x"_a, "y"_a, "theta"_a, "phi"_a,
           "S_em / S_mu of the station.")
      .def("total_signal_fraction", OfStation(&tls::EMComponent::TotalSignalFraction), "x"_a, "y"_a, "theta"_a, "phi"_a,
           "The EM share S_em / (S_em + S_mu) of the station's signal.")
      .def("shower_plane_distance", OfClampedStation(&tls::rPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
           "The shower-plane distance [m] the model evaluates the station at: its zenith clamped into\n"
           "theta_range, as `orvane em-ratio` reports it (r_perp).")
      .def("shower_plane_azimuth", OfClampedStation(&tls::PsiPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
           "The station's azimuth [rad] in the shower plane, in (-pi, pi], at the zenith clamped into\n"
           "theta_range, as `orvane em-ratio` reports it (psi).")
      .def(
          "stations_on_ray",
          [](const EMComponent& e, const double x, const double y, const double theta, const double phi,
             const py::object& distances) {
            // Here the station and the shower are single numbers and only the distances form an
            // array, so theta is clamped once and the rest is left to the function behind
            // orvane.geometry.stations_on_ray.
            const tls::EMComponent& model = e.GetModel();
            return StationsOnRay(x, y, tls::ClampZenith(theta, model.GetThetaMin(), model.GetThetaMax()), phi,
                                 distances);
          },
          "x"_a, "y"_a, "theta"_a, "phi"_a, "distances"_a,
          "Ground positions (xs, ys) [m] of the stations on the ray from the core through the station\n"
          "(x, y) at the shower-plane distances `distances` [m], as `orvane em-ratio --grid` places\n"
          "them: projected at the zenith clamped into theta_range (orvane.geometry.stations_on_ray).")
      .def("__repr__", [](const EMComponent& e) {
        // The path can hold bytes that are not UTF-8, which a plain conversion to str would
        // reject; PrintableName() escapes them.
        return py::str("<orvane.EMComponent {} from {}>").format(e.GetName(), PrintableName(e.GetConfig()));
      });
}

}  // namespace orvane::python
