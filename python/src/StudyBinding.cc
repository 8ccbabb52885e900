// SPDX-License-Identifier: BSD-3-Clause
// orvane.reco.study's C++ side: one chunk of a systematic study, that is
// events first..last-1 of one point (θ, N19) simulated by the truth (a
// tank response model, or the tabulated tank simulator's photoelectrons)
// and fitted by every fit model. Event k is simulated from its own stream
// (tls::StudyEventSeed), so a chunk is a pure function of its arguments:
// the same numbers whoever runs it, in whatever chunks.

#include "Bindings.h"
#include "LibraryOutput.h"

#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>
#include <InclinedShowers/Reconstruction/RandomStream.h>
#include <InclinedShowers/Study/PhotoelectronTruth.h>
#include <TankResponse/TankResponse.h>

#include <tls/EMComponent.h>
#include <tls/MuonProfile.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// What the study keeps of one fit.
struct StudyFit {
  double fN19;
  double fLower;  // the ends of the interval [n19_lower, n19_upper]
  double fUpper;
  double fCoreX;  // the fitted core [m]
  double fCoreY;
  bool fConverged;
};

// The one place where the study meets the fit.
StudyFit
FitForStudy(const tls::InclinedEvent& event, const tls::VTankResponse& tank, tls::VMuonProfile& profile,
            tls::VEMComponent* const em)
{
  const tls::MuonScaleFit f = tls::FitCoreAndMuonScale(event, tank, profile, em);
  return {f.fN19, f.fLower, f.fUpper, f.fCoreX, f.fCoreY, f.fConverged};
}

// The event's true core, the simulation's and so the study's reference.
void
TrueCore(const tls::InclinedEvent& event, double& x, double& y)
{
  x = event.fCoreTrueX;
  y = event.fCoreTrueY;
}

py::dict
RunChunk(const py::object& truth, const std::vector<py::object>& fits, const py::object& profile, const py::object& em,
         const double theta, const double phi, const double n19, const double threshold, const double saturation,
         const double deadFraction, const std::uint64_t seed, const std::size_t first, const std::size_t last)
{
  if (last < first)
    throw py::value_error("study chunk: the event range ends before it begins");
  const bool fromPhotoelectrons = py::isinstance(truth, py::module_::import("orvane").attr("TankSimulator"));
  const TabulatedTankSimulatorNS::TankResponse* simulator = fromPhotoelectrons ? &TankSimulatorModel(truth) : nullptr;
  const tls::VTankResponse* truthTank = fromPhotoelectrons ? nullptr : &TankResponseModel(truth);
  std::vector<const tls::VTankResponse*> fitTanks;
  for (const py::object& fit : fits)
    fitTanks.push_back(&TankResponseModel(fit));
  std::unique_ptr<tls::EMComponent> emModel;
  tls::SimulationOptions options;
  options.fSaturation = saturation;
  options.fDeadFraction = deadFraction;
  if (!em.is_none())
    emModel = std::make_unique<tls::EMComponent>(EMComponentModel(em));

  const auto events = static_cast<py::ssize_t>(last - first);
  const auto models = static_cast<py::ssize_t>(fits.size());
  py::array_t<double> fitN19({events, models}), lower({events, models}), upper({events, models});
  py::array_t<double> coreX({events, models}), coreY({events, models});
  py::array_t<bool> converged({events, models});
  py::array_t<double> trueX(events), trueY(events);
  auto n = fitN19.mutable_unchecked<2>();
  auto lo = lower.mutable_unchecked<2>();
  auto up = upper.mutable_unchecked<2>();
  auto cx = coreX.mutable_unchecked<2>();
  auto cy = coreY.mutable_unchecked<2>();
  auto ok = converged.mutable_unchecked<2>();
  auto tx = trueX.mutable_unchecked<1>();
  auto ty = trueY.mutable_unchecked<1>();

  WithMuonProfile(profile, [&](tls::MuonProfile& selector) {
    const LibraryOutput output;  // the simulator's warnings
    std::unique_ptr<tls::PhotoelectronTruth> photoelectrons;
    std::unique_ptr<tls::InclinedShowerSimulator> simulation;
    if (simulator) {
      photoelectrons = std::make_unique<tls::PhotoelectronTruth>(*simulator, selector);
      simulation = std::make_unique<tls::InclinedShowerSimulator>(*photoelectrons, selector, emModel.get(), options);
    } else {
      simulation = std::make_unique<tls::InclinedShowerSimulator>(*truthTank, selector, emModel.get(), options);
    }
    for (py::ssize_t e = 0; e < events; ++e) {
      tls::RandomStream random(tls::StudyEventSeed(seed, theta, n19, first + static_cast<std::size_t>(e)));
      const tls::InclinedEvent event = simulation->Simulate(theta, phi, n19, threshold, random);
      TrueCore(event, tx(e), ty(e));
      for (py::ssize_t m = 0; m < models; ++m) {
        const StudyFit f = FitForStudy(event, *fitTanks[static_cast<std::size_t>(m)], selector, emModel.get());
        n(e, m) = f.fN19;
        lo(e, m) = f.fLower;
        up(e, m) = f.fUpper;
        cx(e, m) = f.fCoreX;
        cy(e, m) = f.fCoreY;
        ok(e, m) = f.fConverged;
      }
    }
  });
  return py::dict("n19"_a = fitN19, "n19_lower"_a = lower, "n19_upper"_a = upper, "core_x"_a = coreX,
                  "core_y"_a = coreY, "converged"_a = converged, "core_true_x"_a = trueX, "core_true_y"_a = trueY);
}

}  // namespace

void
AddStudy(py::module_& module)
{
  module.def("_study_chunk", &RunChunk, "truth"_a, "fits"_a, "profile"_a, "em"_a, "theta"_a, "phi"_a, "n19"_a,
             "threshold"_a, "saturation"_a, "dead_fraction"_a, "seed"_a, "first"_a, "last"_a,
             "Events first..last-1 of one study point, simulated and fitted by every fit model.");
}

}  // namespace orvane::python
