// SPDX-License-Identifier: BSD-3-Clause
// orvane.MuonProfile: muon number, zenith and energy at a station, evaluated
// over numpy arrays element by element (the models keep a per-shower state).

#include "ArgumentHints.h"
#include "Bindings.h"
#include "Broadcast.h"
#include "ConfigElement.h"
#include "Errors.h"
#include "ModelDocs.h"
#include "ReleasedGil.h"

#include <RangeMessages.h>
#include <Table.h>

#include <tls/MuonProfile.h>

#include <pybind11/stl.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// One model with the mutex that guards it. Once built, fModel is reached through Evaluate, With
// and GetThetaRange, which all hold fMutex; a new method that touches the model must do the same.
// The name and path do not change after construction and are read without the lock.
class MuonProfile {
 public:
  MuonProfile(const py::object& config, const std::optional<std::string>& element) : fConfig(PathArgument(config))
  {
    // The filter accepts every element; whether the one found is a muon profile is checked by
    // RequireFamily below, before the model is built. The name is taken from the branch, as
    // `element` may be None.
    const utl::Branch branch = FindConfigElement(
        fConfig, element, [](const std::string&) { return true; }, "");
    fName = branch.GetName();
    RequireFamily(branch, tls::ModelFamily::eMuonProfile);
    fModel = BuildModel(branch, [&] { return std::make_unique<tls::MuonProfile>(branch); });
    fExtent = std::make_unique<MuonProfileExtent>(*fModel, branch);
  }

  const std::string& GetName() const { return fName; }
  const std::string& GetConfig() const { return fConfig; }

  using Query = double (tls::MuonProfile::*)(double, double, double, double, double);

  /// `query` over the broadcast arguments in C order. The model caches the
  /// last shower, so one evaluation at a time: Python threads sharing the
  /// object take turns.
  py::object Evaluate(const Query query, const std::array<Argument, 5>& arguments)
  {
    // The broadcast and the result array are Python objects, so they are made while the GIL is
    // held; the loop below writes through the bare pointer.
    Broadcast<5> broadcast(arguments);
    py::array_t<double> result = broadcast.GetResult();
    double* const out = result.mutable_data();
    // The stations where the model extrapolates, as the tool warns of them:
    // how many, and the first with where it lies.
    std::size_t beyond = 0;
    std::string first;
    {
      // The GIL is released before the lock is taken, so that a thread waiting for the model does
      // not stop the other Python threads. On leaving, the lock goes first, so that no thread
      // waits for the GIL with the mutex in hand.
      ReleasedGil released;
      const std::lock_guard<std::mutex> lock(fMutex);
      broadcast.ForEach([&](const py::ssize_t k, const std::array<double, 5>& v) {
        out[k] = ((*fModel).*query)(v[0], v[1], v[2], v[3], v[4]);
        // Beyond is handed the model as well, so it has to stay under the lock. The count rises
        // for each value with a non-empty answer, but the message is made for the first alone:
        // with values 2, 5 and 7 beyond, it describes value 2 and the count ends at 3.
        const std::string where = fExtent->Beyond(*fModel, v[0], v[1], v[2], v[3]);
        if (!where.empty() && !beyond++)
          first = ExtrapolatedStationMessage(FormatNumber(v[0]), FormatNumber(v[1]), where, fName);
      });
    }
    // Warned of once per call, after the block above has taken the GIL back. With 3 of 10 values
    // beyond, the message ends in "(3 of 10 values)"; a single one gets no count.
    if (beyond)
      WarnOfRange("x, y: " + first +
                  (beyond > 1 ? " (" + std::to_string(beyond) + " of " + std::to_string(result.size()) + " values)"
                              : std::string()));
    return broadcast.Finish(result);
  }

  /// `use` with the model, the lock held and the GIL released.
  void With(const std::function<void(tls::MuonProfile&)>& use)
  {
    // `use` must not touch Python objects, as the GIL is released, nor call back into this object:
    // the mutex is not recursive, and a second lock by the same thread would hang.
    ReleasedGil released;
    const std::lock_guard<std::mutex> lock(fMutex);
    use(*fModel);
  }

  std::pair<double, double> GetThetaRange()
  {
    ReleasedGil released;
    const std::lock_guard<std::mutex> lock(fMutex);
    return {fModel->GetThetaMin(), fModel->GetThetaMax()};
  }

 private:
  std::string fConfig;
  std::string fName;
  std::unique_ptr<tls::MuonProfile> fModel;
  // Declared after fModel, from which it is built, so that it is destroyed first.
  std::unique_ptr<const MuonProfileExtent> fExtent;  // where fModel extrapolates
  std::mutex fMutex;
};

const char* const kClassDoc = R"(A muon profile model: the muons of an inclined shower at a station at
ground position (x, y) [m] from the core (x east, y north), for a shower
of zenith theta, azimuth phi [rad, phi from east towards north] and energy
[eV].

MuonProfile(config, element=None) builds the model that a configuration
element names ({models}): `element` picks the element of that name (the top one, else the first below it, as
`orvane muon-profile --model` does); None takes the file's top element.

The evaluations broadcast their arguments as numpy does (a float for
all-scalar input, else a float64 array). The models keep a per-shower
state (the last shower's local model), so array arguments are evaluated
one element after the other in C order, exactly as the same calls made
one by one; the histogram model's energy_muon depends on the earlier calls
for the same shower. One object serves one thread at a time (others wait).)";

// Makes the Python method for one of the model's queries, so that the three methods share the
// zenith check and the evaluation.
auto
OfStation(const MuonProfile::Query query)
{
  return [query](MuonProfile& p, py::object x, py::object y, py::object theta, py::object phi, py::object energy) {
    // This locks and unlocks the mutex before Evaluate locks it again; the two must not be nested.
    const auto [thetaMin, thetaMax] = p.GetThetaRange();
    CheckZenith("theta", theta, thetaMin, thetaMax, p.GetName(),
                OutsideRangeOf(tls::ModelFamily::eMuonProfile, p.GetName()));
    // The order here is the order of v[0] to v[4] in Evaluate and of the query's parameters.
    return p.Evaluate(query, {{{"x", x}, {"y", y}, {"theta", theta}, {"phi", phi}, {"energy", energy}}});
  };
}

}  // namespace

void
WithMuonProfile(const py::handle& muonProfile, const std::function<void(tls::MuonProfile&)>& use)
{
  RequireBound<MuonProfile>(muonProfile, "orvane.MuonProfile").With(use);
}

void
AddMuonProfile(py::module_& module)
{
  static const std::string doc = WithModelNames(kClassDoc, tls::ModelFamily::eMuonProfile);
  py::class_<MuonProfile>(module, "MuonProfile", doc.c_str())
      .def(py::init<const py::object&, const std::optional<std::string>&>(), "config"_a, "element"_a = py::none())
      .def_property_readonly("name", &MuonProfile::GetName, "The model's element name, e.g. \"OndrelMuonProfile\".")
      .def_property_readonly("theta_range", &MuonProfile::GetThetaRange,
                             "(lowest, highest) zenith [rad]; zeniths outside are clamped into it.")
      .def("n_muon", OfStation(&tls::MuonProfile::NMuon), "x"_a, "y"_a, "theta"_a, "phi"_a, "energy"_a,
           "Expected number of muons crossing the tank.")
      .def("theta_muon", OfStation(&tls::MuonProfile::ThetaMuon), "x"_a, "y"_a, "theta"_a, "phi"_a, "energy"_a,
           "Zenith [rad] of the muons at the station.")
      .def("energy_muon", OfStation(&tls::MuonProfile::EnergyMuon), "x"_a, "y"_a, "theta"_a, "phi"_a, "energy"_a,
           "Energy [eV] of the muons at the station (for the histogram model: depends on the earlier\n"
           "calls for the same shower, as in C++).")
      .def("__repr__", [](const MuonProfile& p) {
        return py::str("<orvane.MuonProfile {} from {}>").format(p.GetName(), PrintableName(p.GetConfig()));
      });
}

}  // namespace orvane::python
