// orvane.geometry: where a station lies in the shower plane (tls functions).

#include "Bindings.h"
#include "Broadcast.h"

#include <tls/ShowerPlaneGeometry.h>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// A function of the station (x, y) and the shower (theta, phi) over arrays.
auto
OfStation(double (*function)(double, double, double, double))
{
  return [function](py::object x, py::object y, py::object theta, py::object phi) {
    return Evaluate(std::array<py::object, 4>{x, y, theta, phi},
                    [&](const std::array<double, 4>& v) { return function(v[0], v[1], v[2], v[3]); });
  };
}

}  // namespace

void
AddGeometry(py::module_& module)
{
  module.def("r_perpendicular", OfStation(&tls::rPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
             "Distance [m] from the shower axis, in the shower plane, of the ground point (x, y) [m] (x east,\n"
             "y north of the core) for a shower of zenith theta and azimuth phi [rad]; broadcasts.");
  module.def("psi_perpendicular", OfStation(&tls::PsiPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
             "Azimuth [rad] in the shower plane, in (-pi, pi], of the ground point (x, y); 0 at the core.");
}

}  // namespace orvane::python
