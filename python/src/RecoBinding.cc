// orvane.reco's C++ side: simulation, likelihood and fit of the muon scale
// of inclined events, on the models of orvane.TankResponse,
// orvane.MuonProfile and orvane.EMComponent. Events cross the boundary as
// tuples (theta, phi, core x, core y, threshold, n19_true, stations) with
// the stations an (n, 4) float64 array of x, y, signal, triggered;
// orvane/reco/__init__.py turns them into its Event objects.

#include "Bindings.h"
#include "ReleasedGil.h"

#include <InclinedShowers/Reconstruction/ClosureSummary.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
#include <tls/EMComponent.h>
#include <tls/MuonProfile.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Copies the event into fresh Python objects, so the GIL must be held. An event without stations
// gives an array of shape (0, 4).
py::tuple
ToTuple(const tls::InclinedEvent& e)
{
  py::array_t<double> stations({static_cast<py::ssize_t>(e.fStations.size()), py::ssize_t{4}});
  auto s = stations.mutable_unchecked<2>();
  for (std::size_t i = 0; i < e.fStations.size(); ++i) {
    const auto k = static_cast<py::ssize_t>(i);
    s(k, 0) = e.fStations[i].fX;
    s(k, 1) = e.fStations[i].fY;
    s(k, 2) = e.fStations[i].fSignal;
    s(k, 3) = e.fStations[i].fTriggered ? 1 : 0;
  }
  return py::make_tuple(e.fTheta, e.fPhi, e.fCoreX, e.fCoreY, e.fThreshold, e.fN19True, stations);
}

// The reverse of ToTuple for events: the items are read by position, so both must change together
// with the Python side.
tls::InclinedEvent
FromTuple(const py::handle& object)
{
  const auto t = object.cast<py::tuple>();
  if (t.size() != 7)
    throw std::invalid_argument("inclined event: a tuple of 7 items is needed");
  tls::InclinedEvent e;
  e.fTheta = t[0].cast<double>();
  e.fPhi = t[1].cast<double>();
  e.fCoreX = t[2].cast<double>();
  e.fCoreY = t[3].cast<double>();
  e.fThreshold = t[4].cast<double>();
  // None stands for an unknown true value and is kept as NaN; ToTuple hands it back as NaN, not as
  // None.
  e.fN19True = t[5].is_none() ? std::nan("") : t[5].cast<double>();
  // Lists and integer arrays are converted to a C-ordered float64 array. When that fails, ensure
  // clears Python's error and returns an empty handle, which the check below reports together with
  // a wrong shape.
  const auto stations = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(t[6]);
  if (!stations || stations.ndim() != 2 || stations.shape(1) != 4)
    throw std::invalid_argument("inclined event: the stations must be an (n, 4) array of x, y, signal, triggered");
  const auto s = stations.unchecked<2>();
  for (py::ssize_t k = 0; k < s.shape(0); ++k)
    e.fStations.push_back({s(k, 0), s(k, 1), s(k, 2), s(k, 3) != 0});
  return e;
}

std::vector<tls::InclinedEvent>
FromTuples(const py::sequence& events)
{
  std::vector<tls::InclinedEvent> result;
  result.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    // Adds the zero-based position to the message: a third event of 6 items gives "event 2:
    // inclined event: a tuple of 7 items is needed". Errors of other types, such as pybind11's for
    // an item that is not a number, pass without it.
    try {
      result.push_back(FromTuple(events[i]));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("event " + std::to_string(i) + ": " + e.what());
    }
  }
  return result;
}

// Eight items in a fixed order, read by position in Python. It differs from the order
// _reco_closure takes.
py::tuple
ToTuple(const tls::MuonScaleFit& f)
{
  return py::make_tuple(f.fN19, f.fSigma, f.fLogLikelihood, f.fStations, f.fConverged, tls::StatusName(f.fStatus),
                        f.fLowerHalfWidth, f.fUpperHalfWidth);
}

// The EM model of an orvane.EMComponent or None, as the interface the
// reconstruction takes.
std::unique_ptr<tls::EMComponent>
EMModel(const py::object& em)
{
  // The callers pass the pointer on with get(), so None reaches the library as a null EM model.
  if (em.is_none())
    return nullptr;
  // A copy of the selector shares its model.
  return std::make_unique<tls::EMComponent>(EMComponentModel(em));
}

}  // namespace

// The functions that use models share one pattern: Python arguments are converted first, with the
// GIL held; the library then works inside WithMuonProfile, with the GIL released and the profile
// locked; Python results are built after that. Moving a conversion into the callback would touch
// Python objects without the GIL.
void
AddReco(py::module_& module)
{
  module.def(
      "_reco_simulate",
      [](const py::object& tank, const py::object& profile, const py::object& em, double theta, double phi, double n19,
         std::size_t events, std::uint64_t seed, double threshold) {
        const tls::VTankResponse& tankModel = TankResponseModel(tank);
        const auto emModel = EMModel(em);
        std::vector<tls::InclinedEvent> simulated;
        WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
          // The simulator is local to the callback, so that it does not outlive the lock on the
          // profile it uses.
          tls::InclinedShowerSimulator simulator(tankModel, selector, emModel.get());
          simulated = simulator.Simulate(theta, phi, n19, threshold, events, seed);
        });
        py::list result;
        for (const tls::InclinedEvent& e : simulated)
          result.append(ToTuple(e));
        return result;
      },
      "tank"_a, "profile"_a, "em"_a, "theta"_a, "phi"_a, "n19"_a, "events"_a, "seed"_a, "threshold"_a);

  module.def(
      "_reco_log_likelihood",
      [](const py::object& event, const py::array_t<double, py::array::c_style | py::array::forcecast>& n19,
         const py::object& tank, const py::object& profile, const py::object& em) {
        const tls::InclinedEvent e = FromTuple(event);
        const tls::VTankResponse& tankModel = TankResponseModel(tank);
        const auto emModel = EMModel(em);
        // A pointer, because the likelihood is built inside the callback and used after it. Only
        // the construction runs under the profile's lock.
        std::unique_ptr<tls::MuonScaleLikelihood> likelihood;
        WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
          likelihood = std::make_unique<tls::MuonScaleLikelihood>(e, tankModel, selector, emModel.get());
        });
        // The result takes the shape of n19, whatever its dimensions. Both arrays are in C order,
        // so one flat index serves both: for shape (2, 3), element [1, 0] is k = 3 in each.
        py::array_t<double> result(n19.request().shape);
        const double* in = n19.data();
        double* out = result.mutable_data();
        {
          // The inner block ends before the return, so that the GIL is held again when the array
          // is handed back.
          ReleasedGil released;
          for (py::ssize_t k = 0; k < n19.size(); ++k)
            out[k] = likelihood->LogLikelihood(in[k]);
        }
        return result;
      },
      "event"_a, "n19"_a, "tank"_a, "profile"_a, "em"_a);

  module.def(
      "_reco_fit",
      [](const py::sequence& events, const py::object& tank, const py::object& profile, const py::object& em,
         unsigned threads) {
        const std::vector<tls::InclinedEvent> converted = FromTuples(events);
        const tls::VTankResponse& tankModel = TankResponseModel(tank);
        const auto emModel = EMModel(em);
        std::vector<tls::MuonScaleFit> fits;
        // The lock is held for the whole fit, whatever `threads` is: another Python thread using
        // the same profile waits until all the events are done.
        WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
          fits = tls::FitMuonScales(converted, tankModel, selector, emModel.get(), threads);
        });
        py::list result;
        for (const tls::MuonScaleFit& f : fits)
          result.append(ToTuple(f));
        return result;
      },
      "events"_a, "tank"_a, "profile"_a, "em"_a, "threads"_a);

  module.def(
      "_reco_closure",
      [](const py::sequence& events, const py::sequence& fits) {
        const std::vector<tls::InclinedEvent> converted = FromTuples(events);
        std::vector<tls::MuonScaleFit> fitted;
        for (const py::handle& f : fits) {
          // A fit is read as (n19, sigma, converged). In the tuples of _reco_fit, item 2 is the
          // log-likelihood and the convergence flag is item 4, so those must be rearranged before
          // they are passed here. The other fields of `fit` keep their defaults.
          const auto t = f.cast<py::tuple>();
          tls::MuonScaleFit fit;
          fit.fN19 = t[0].cast<double>();
          fit.fSigma = t[1].cast<double>();
          fit.fConverged = t[2].cast<bool>();
          fitted.push_back(fit);
        }
        const tls::ClosureSummary s = tls::ClosureSummary::Of(converted, fitted);
        std::vector<double> ratios, pulls;
        tls::ClosureSummary::Ratios(converted, fitted, ratios, pulls);
        const auto estimate = [](const tls::ClosureSummary::Estimate& e) { return py::make_tuple(e.fValue, e.fError); };
        // Each estimate becomes a (value, error) pair. The vectors go through a Python list into
        // numpy arrays of their own, so nothing refers to the local vectors after the return.
        return py::dict("events"_a = s.fEvents, "converged"_a = s.fConverged, "bias"_a = estimate(s.fBias),
                        "pull_mean"_a = estimate(s.fPullMean), "pull_width"_a = estimate(s.fPullWidth),
                        "resolution"_a = estimate(s.fResolution), "ratios"_a = py::array(py::cast(ratios)),
                        "pulls"_a = py::array(py::cast(pulls)));
      },
      "events"_a, "fits"_a);
}

}  // namespace orvane::python
