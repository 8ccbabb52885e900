// orvane.reco's C++ side: simulation, likelihoods and fits of inclined
// events, on the models of orvane.TankResponse, orvane.MuonProfile and
// orvane.EMComponent. Events, stations and fit results cross the boundary
// as bound classes with named fields (_InclinedEvent, _InclinedStation,
// _MuonScaleFit); orvane/reco/__init__.py turns them into its Event,
// Station and Fit objects.

#include "Bindings.h"
#include "ReleasedGil.h"

#include <InclinedShowers/Reconstruction/ClosureSummary.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
#include <InclinedShowers/Reconstruction/SelectorAdapters.h>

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

// The EM model of an orvane.EMComponent or None, as the interface the
// reconstruction takes.
std::unique_ptr<tls::SelectedEMComponent>
EMModel(const py::object& em)
{
  if (em.is_none())
    return nullptr;
  return std::make_unique<tls::SelectedEMComponent>(EMComponentModel(em));
}

// The one status name of each status, and back.
tls::MuonScaleFit::EStatus
StatusOf(const std::string& name)
{
  for (int s = tls::MuonScaleFit::eConverged; s <= tls::MuonScaleFit::eNoCovariance; ++s)
    if (name == tls::StatusName(static_cast<tls::MuonScaleFit::EStatus>(s)))
      return static_cast<tls::MuonScaleFit::EStatus>(s);
  throw std::invalid_argument("fit: unknown status '" + name + "'");
}

std::vector<tls::MuonScaleFit>
Fit(const std::vector<tls::InclinedEvent>& events, const py::object& tank, const py::object& profile,
    const py::object& em, const unsigned threads, const bool fixCore)
{
  const tls::VTankResponse& tankModel = TankResponseModel(tank);
  const auto emModel = EMModel(em);
  std::vector<tls::MuonScaleFit> fits;
  WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
    tls::SelectedMuonProfile muons(selector);
    fits = fixCore ? tls::FitMuonScales(events, tankModel, muons, emModel.get(), threads)
                   : tls::FitCoresAndMuonScales(events, tankModel, muons, emModel.get(), threads);
  });
  return fits;
}

}  // namespace

void
AddReco(py::module_& module)
{
  py::class_<tls::InclinedStation>(module, "_InclinedStation")
      .def(py::init([](double x, double y, double signal, bool triggered, bool saturated, bool active) {
             return tls::InclinedStation{x, y, signal, triggered, saturated, active};
           }),
           "x"_a, "y"_a, "signal"_a, "triggered"_a, "saturated"_a = false, "active"_a = true)
      .def_readwrite("x", &tls::InclinedStation::fX)
      .def_readwrite("y", &tls::InclinedStation::fY)
      .def_readwrite("signal", &tls::InclinedStation::fSignal)
      .def_readwrite("triggered", &tls::InclinedStation::fTriggered)
      .def_readwrite("saturated", &tls::InclinedStation::fSaturated)
      .def_readwrite("active", &tls::InclinedStation::fActive);

  // NaN stands for "not given" in the cores and the true N19.
  py::class_<tls::InclinedEvent>(module, "_InclinedEvent")
      .def(py::init<>())
      .def_readwrite("theta", &tls::InclinedEvent::fTheta)
      .def_readwrite("phi", &tls::InclinedEvent::fPhi)
      .def_readwrite("core_x", &tls::InclinedEvent::fCoreX)
      .def_readwrite("core_y", &tls::InclinedEvent::fCoreY)
      .def_readwrite("threshold", &tls::InclinedEvent::fThreshold)
      .def_readwrite("n19_true", &tls::InclinedEvent::fN19True)
      .def_readwrite("core_true_x", &tls::InclinedEvent::fCoreTrueX)
      .def_readwrite("core_true_y", &tls::InclinedEvent::fCoreTrueY)
      .def_readwrite("stations", &tls::InclinedEvent::fStations);

  py::class_<tls::MuonScaleFit>(module, "_MuonScaleFit")
      .def(py::init<>())
      .def_readwrite("n19", &tls::MuonScaleFit::fN19)
      .def_readwrite("sigma", &tls::MuonScaleFit::fSigma)
      .def_readwrite("lower_half_width", &tls::MuonScaleFit::fLowerHalfWidth)
      .def_readwrite("upper_half_width", &tls::MuonScaleFit::fUpperHalfWidth)
      .def_readwrite("n19_lower", &tls::MuonScaleFit::fLower)
      .def_readwrite("n19_upper", &tls::MuonScaleFit::fUpper)
      .def_readwrite("log_likelihood", &tls::MuonScaleFit::fLogLikelihood)
      .def_readwrite("core_x", &tls::MuonScaleFit::fCoreX)
      .def_readwrite("core_y", &tls::MuonScaleFit::fCoreY)
      .def_readwrite("core_cov_xx", &tls::MuonScaleFit::fCoreCovXX)
      .def_readwrite("core_cov_xy", &tls::MuonScaleFit::fCoreCovXY)
      .def_readwrite("core_cov_yy", &tls::MuonScaleFit::fCoreCovYY)
      .def_readwrite("stations", &tls::MuonScaleFit::fStations)
      .def_readwrite("converged", &tls::MuonScaleFit::fConverged)
      .def_readonly("evaluations", &tls::MuonScaleFit::fEvaluations)
      .def_property(
          "status", [](const tls::MuonScaleFit& f) { return std::string(tls::StatusName(f.fStatus)); },
          [](tls::MuonScaleFit& f, const std::string& name) { f.fStatus = StatusOf(name); });

  module.def(
      "_reco_simulate",
      [](const py::object& tank, const py::object& profile, const py::object& em, double theta, double phi, double n19,
         std::size_t events, std::uint64_t seed, double threshold, double saturation, double deadFraction) {
        const tls::VTankResponse& tankModel = TankResponseModel(tank);
        const auto emModel = EMModel(em);
        tls::SimulationOptions options;
        options.fSaturation = saturation;
        options.fDeadFraction = deadFraction;
        std::vector<tls::InclinedEvent> simulated;
        WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
          tls::SelectedMuonProfile muons(selector);
          tls::InclinedShowerSimulator simulator(tankModel, muons, emModel.get(), options);
          simulated = simulator.Simulate(theta, phi, n19, threshold, events, seed);
        });
        return simulated;
      },
      "tank"_a, "profile"_a, "em"_a, "theta"_a, "phi"_a, "n19"_a, "events"_a, "seed"_a, "threshold"_a, "saturation"_a,
      "dead_fraction"_a);

  module.def(
      "_reco_log_likelihood",
      [](const tls::InclinedEvent& event, const py::array_t<double, py::array::c_style | py::array::forcecast>& n19,
         const py::object& tank, const py::object& profile, const py::object& em, const py::object& core) {
        const tls::VTankResponse& tankModel = TankResponseModel(tank);
        const auto emModel = EMModel(em);
        std::unique_ptr<tls::MuonScaleLikelihood> likelihood;
        WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
          tls::SelectedMuonProfile muons(selector);
          if (core.is_none())
            likelihood = std::make_unique<tls::MuonScaleLikelihood>(event, tankModel, muons, emModel.get());
          else {
            const auto c = core.cast<std::pair<double, double>>();
            likelihood =
                std::make_unique<tls::MuonScaleLikelihood>(event, c.first, c.second, tankModel, muons, emModel.get());
          }
        });
        py::array_t<double> result(n19.request().shape);
        const double* in = n19.data();
        double* out = result.mutable_data();
        {
          ReleasedGil released;
          for (py::ssize_t k = 0; k < n19.size(); ++k)
            out[k] = likelihood->LogLikelihood(in[k]);
        }
        return result;
      },
      "event"_a, "n19"_a, "tank"_a, "profile"_a, "em"_a, "core"_a);

  module.def("_reco_fit", &Fit, "events"_a, "tank"_a, "profile"_a, "em"_a, "threads"_a, "fix_core"_a);

  module.def(
      "_reco_closure",
      [](const std::vector<tls::InclinedEvent>& events, const std::vector<tls::MuonScaleFit>& fits) {
        const tls::ClosureSummary s = tls::ClosureSummary::Of(events, fits);
        std::vector<double> ratios, pulls, residuals[2], corePulls[2];
        tls::ClosureSummary::Ratios(events, fits, ratios, pulls);
        tls::ClosureSummary::CoreResiduals(events, fits, residuals, corePulls);
        const auto estimate = [](const tls::ClosureSummary::Estimate& e) { return py::make_tuple(e.fValue, e.fError); };
        const auto pair = [&](const tls::ClosureSummary::Estimate(&e)[2]) {
          return py::make_tuple(estimate(e[0]), estimate(e[1]));
        };
        return py::dict(
            "events"_a = s.fEvents, "converged"_a = s.fConverged, "bias"_a = estimate(s.fBias),
            "pull_mean"_a = estimate(s.fPullMean), "pull_width"_a = estimate(s.fPullWidth),
            "resolution"_a = estimate(s.fResolution), "coverage"_a = estimate(s.fCoverage),
            "core_bias_m"_a = pair(s.fCoreBias), "core_resolution_m"_a = pair(s.fCoreResolution),
            "core_pull_mean"_a = pair(s.fCorePullMean), "core_pull_width"_a = pair(s.fCorePullWidth),
            "ratios"_a = py::array(py::cast(ratios)), "pulls"_a = py::array(py::cast(pulls)),
            "core_residuals_m"_a = py::make_tuple(py::array(py::cast(residuals[0])), py::array(py::cast(residuals[1]))),
            "core_pulls"_a = py::make_tuple(py::array(py::cast(corePulls[0])), py::array(py::cast(corePulls[1]))));
      },
      "events"_a, "fits"_a);
}

}  // namespace orvane::python
