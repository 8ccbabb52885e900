// orvane.geometry: where a station lies in the shower plane (tls functions).

#include "Bindings.h"
#include "Broadcast.h"
#include "ReleasedGil.h"

#include <tls/ShowerPlaneGeometry.h>

#include <string>
#include <vector>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// A function of the station (x, y) and the shower (theta, phi) over arrays.
auto
OfStation(double (*function)(double, double, double, double))
{
  // The lambda holds the function pointer by value and leaves type checks, broadcasting and the
  // release of the GIL to Evaluate().
  return [function](py::object x, py::object y, py::object theta, py::object phi) {
    return Evaluate(std::array<Argument, 4>{{{"x", x}, {"y", y}, {"theta", theta}, {"phi", phi}}},
                    [&](const std::array<double, 4>& v) { return function(v[0], v[1], v[2], v[3]); });
  };
}

}  // namespace

py::tuple
StationsOnRay(const double x, const double y, const double theta, const double phi, const py::object& distances)
{
  // RealArray() can return an array with gaps between its elements, such as the slice a[::2]. The
  // c_style array is contiguous, which the pointer range in the next statement relies on.
  const py::array_t<double, py::array::c_style> r =
      py::array_t<double, py::array::c_style>::ensure(RealArray({"distances", distances}));
  const std::vector<double> values(r.data(), r.data() + r.size());
  // The distances are handled as one flat list and the results take their shape back: shape (2, 3)
  // gives 6 values, and station i is written to element i in C order of xs and ys.
  const std::vector<py::ssize_t> shape(r.shape(), r.shape() + r.ndim());
  py::array_t<double> xs(shape);
  py::array_t<double> ys(shape);
  // Both pointers are taken while the GIL is held; the loop below then touches no Python object.
  double* const xOut = xs.mutable_data();
  double* const yOut = ys.mutable_data();
  {
    ReleasedGil released;
    const std::vector<tls::GroundPoint> stations = tls::StationsOnRay(x, y, theta, phi, values);
    for (std::size_t i = 0; i < stations.size(); ++i) {
      xOut[i] = stations[i].fX;
      yOut[i] = stations[i].fY;
    }
  }
  return py::make_tuple(xs, ys);
}

void
AddGeometry(py::module_& module)
{
  module.def("r_perpendicular", OfStation(&tls::rPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
             "Distance [m] from the shower axis, in the shower plane, of the ground point (x, y) [m] (x east,\n"
             "y north of the core) for a shower of zenith theta and azimuth phi [rad]; broadcasts.");
  module.def("psi_perpendicular", OfStation(&tls::PsiPerpendicular), "x"_a, "y"_a, "theta"_a, "phi"_a,
             "Azimuth [rad] in the shower plane, in (-pi, pi], of the ground point (x, y); 0 at the core.");
  module.def(
      "log_spaced_distances",
      [](const double rmin, const double rmax, const py::object& n) {
        // release() gives up ownership, so the reference is kept for the life of the process and
        // no destructor touches Python after the interpreter has shut down.
        static const py::handle index = py::object(py::module_::import("operator").attr("index")).release();
        // operator.index takes Python and numpy integers but raises TypeError for a float, even
        // 3.0.
        const py::int_ count = index(n);
        // Both limits are compared as Python integers, which cannot overflow: n = 10**30 reaches
        // its own message instead of failing in a conversion.
        if (count < py::int_(1))
          throw py::value_error("log-spaced distances need at least one point, found n = " +
                                std::string(py::str(py::handle(count))));
        // A double takes 8 bytes, so this bound keeps the array's size in bytes within Py_ssize_t:
        // with 64 bits, at most 1152921504606846975 points.
        if (count > py::int_(PY_SSIZE_T_MAX / 8))
          throw py::value_error("log-spaced distances: n = " + std::string(py::str(py::handle(count))) +
                                " points cannot be held");
        const auto points = count.cast<std::size_t>();
        // Declared outside the block, so that the values outlive the stretch without the GIL.
        std::vector<double> distances;
        {
          ReleasedGil released;
          distances = tls::LogSpacedDistances(rmin, rmax, points);
        }
        // Without a base object numpy copies the data, so the vector may be destroyed on return.
        return py::array_t<double>(static_cast<py::ssize_t>(distances.size()), distances.data());
      },
      "rmin"_a, "rmax"_a, "n"_a,
      "`n` distances [m] from `rmin` to `rmax` in equal logarithmic steps, the last exactly `rmax`:\n"
      "the shower-plane distances of `orvane em-ratio --grid RMIN RMAX N`.");
  module.def("stations_on_ray", &StationsOnRay, "x"_a, "y"_a, "theta"_a, "phi"_a, "distances"_a,
             "Ground positions (xs, ys) [m] of stations on the ray from the core through the station (x, y)\n"
             "whose shower-plane distances are `distances` [m] (arrays of its shape), for a shower of\n"
             "zenith theta and azimuth phi [rad]: the station's position scaled, which keeps its\n"
             "shower-plane azimuth. ValueError when (x, y) is the core.");
}

}  // namespace orvane::python
