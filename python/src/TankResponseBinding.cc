// SPDX-License-Identifier: BSD-3-Clause
// orvane.TankResponse: any tank response model, built as a model of its own
// (two configurations give two models), evaluated over numpy arrays.

#include "ArgumentHints.h"
#include "Bindings.h"
#include "Broadcast.h"
#include "ConfigElement.h"
#include "Errors.h"
#include "ModelDocs.h"
#include "ReleasedGil.h"
#include "ScalarMethod.h"

#include <tls/TankResponseFactory.h>
#include <tls/VTankResponse.h>

#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

// Turns one configuration element into a tank response model and answers Python queries on it. A
// general query first passes CheckQuery on the Python arguments, then loops over the broadcast
// points, where MuonCount or FoldedMean vets each muon number before the model is called. The
// *Scalar structs repeat six of these queries for a single point; ScalarMethod tries them first
// and falls back to the general function whenever IsQuietQuery is false or something throws. Both
// routes must therefore keep the same argument order and the same model call. The model is set in
// the constructor and only read afterwards.
class TankResponse {
 public:
  TankResponse(const py::object& config, const std::optional<std::string>& element) : fConfig(PathArgument(config))
  {
    // The predicate accepts an element of whatever name, so the choice rests on `element` alone;
    // whether the chosen one is a tank response is settled by RequireFamily, before the factory
    // sees it.
    const utl::Branch branch = FindConfigElement(
        fConfig, element, [](const std::string&) { return true; }, "");
    fName = branch.GetName();
    RequireFamily(branch, tls::ModelFamily::eTankResponse);
    fModel = BuildModel(branch, [&] { return tls::TankResponseFactory::Create(branch); });
    // Looked up by the element's name, so fName must be set before this line. CheckZenith and
    // CheckDistance receive the result with each query.
    fOutside = OutsideRangeOf(tls::ModelFamily::eTankResponse, fName);
  }

  const std::string& GetName() const { return fName; }
  const std::string& GetConfig() const { return fConfig; }
  const tls::VTankResponse& GetModel() const { return *fModel; }

  /// True when a query at zenith `theta` [rad] and distance `r` [m] draws
  /// none of CheckQuery's errors or warnings (NaN is not quiet).
  bool IsQuietQuery(const double theta, const double r) const
  {
    // Must be no laxer than CheckQuery: a point wrongly called quiet would lose its warning or
    // error on the fast path, while one wrongly called loud only takes the slower route. The
    // model's own limits count as inside, whereas kNoZenithFrom itself is already outside. The
    // test r >= 0 stands apart because it does not depend on the minimum radius a model declares.
    return theta >= fModel->GetThetaMin() && theta <= fModel->GetThetaMax() && theta < kNoZenithFrom &&
           r >= fModel->GetRadiusMin() && r <= fModel->GetRadiusMax() && r >= 0;
  }

  /// The tool's errors and warnings for a query at zenith theta and distance r.
  void CheckQuery(const py::handle& theta, const py::handle& r) const
  {
    // Works on the Python objects, scalars or whole arrays, and so has to run while the GIL is
    // held, ahead of the loop over points.
    CheckZenith("theta", theta, fModel->GetThetaMin(), fModel->GetThetaMax(), fName, fOutside);
    CheckDistance("r", r, fModel->GetRadiusMin(), fModel->GetRadiusMax(), fName, fOutside);
  }

 private:
  std::string fConfig;
  std::string fName;
  // GetModel hands out a reference into this pointer, good for as long as the Python object lives.
  // The pointer also makes the class impossible to copy.
  std::unique_ptr<const tls::VTankResponse> fModel;
  const tls::OutsideRange* fOutside = nullptr;  // the registry's, which lives as long as the process
};

using Arguments3 = std::array<Argument, 3>;
using Arguments4 = std::array<Argument, 4>;
using Values3 = std::array<double, 3>;
using Values4 = std::array<double, 4>;

// The {models} mark is not for the reader: AddTankResponse passes this text through WithModelNames
// before it becomes the docstring.
const char* const kClassDoc = R"(A tank response model: the signal [VEM] of a water tank crossed by
muons of an inclined shower of zenith theta [rad], at distance r [m] from
the shower axis.

TankResponse(config, element=None) builds the model that a configuration
element names ({models}): `element` picks the element of that name (the top one, else the first below it, as
`orvane tank-response --model` does); None takes the file's top element.
Data files named in the element are read relative to the configuration
file. Every object is a model of its own: two configurations of one model
give two independent models.

Every evaluation takes scalars or arrays of real numbers (bool, integer or
floating point; None, text or complex numbers are a TypeError) for each
numeric argument and broadcasts them as numpy does, walking them in C
order: a float for all-scalar input, else a float64 array of the
broadcast shape. Units are the framework's (m, rad;
orvane.units.deg converts degrees). `muons` are whole numbers >= 0 (else
ValueError); `mean_muons` are Poisson means from 0 to MAX_MEAN_MUONS,
1e9 (else ValueError: beyond it the fold's walk no longer covers the
Poisson law). The C++ loop runs without the GIL.

Raises FileNotFoundError for a missing configuration or data file and the
orvane.Error subclasses for bad configurations and data.)";

// A Poisson mean the folds are right for; ValueError (raised once the GIL
// is back) for a negative, NaN or larger one, as the orvane tool refuses it.
double
FoldedMean(const double mu)
{
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too;
  // `mu < 0 || mu > max` would let it through. Both ends are accepted: 0 and 1e9 pass, -1 throws.
  if (!(mu >= 0 && mu <= tls::VTankResponse::kMaxFoldedMeanMuons))
    throw py::value_error("mean_muons must be from 0 to " + FormatNumber(tls::VTankResponse::kMaxFoldedMeanMuons) +
                          ", found " + FormatNumber(mu));
  return mu;
}

// A function of (signal, theta, r, muons), as PDF and CDF are, over arrays.
auto
OfSignal(double (tls::VTankResponse::*query)(double, double, double, unsigned long) const, const char* signalName)
{
  // The closure keeps only the two pointers, so signalName must outlive the binding; the callers
  // pass string literals. It should equal the argument name given to def, \"threshold\" for cdf,
  // so that messages and signature agree.
  return
      [query, signalName](const TankResponse& t, py::object signal, py::object theta, py::object r, py::object muons) {
        t.CheckQuery(theta, r);
        const tls::VTankResponse& model = t.GetModel();
        // The order of this list fixes the indices of v: for pdf(2.0, 1.1, 800, 3) v is {2.0, 1.1,
        // 800, 3}, and PDF is called with signal 2.0, theta 1.1, r 800 and 3 muons. Muons arrive
        // as a double like the rest, and MuonCount turns them into the integer the model takes,
        // point by point.
        return Evaluate(Arguments4{{{signalName, signal}, {"theta", theta}, {"r", r}, {"muons", muons}}},
                        [&](const Values4& v) { return (model.*query)(v[0], v[1], v[2], MuonCount(v[3], "muons")); });
      };
}

// A function of (theta, r, muons), as Mean and StDev are, over arrays.
auto
OfMuons(double (tls::VTankResponse::*query)(double, double, unsigned long) const)
{
  return [query](const TankResponse& t, py::object theta, py::object r, py::object muons) {
    t.CheckQuery(theta, r);
    const tls::VTankResponse& model = t.GetModel();
    // Without a leading signal each index is one lower than in OfSignal: theta is v[0], r is v[1]
    // and the muon number v[2].
    return Evaluate(Arguments3{{{"theta", theta}, {"r", r}, {"muons", muons}}},
                    [&](const Values3& v) { return (model.*query)(v[0], v[1], MuonCount(v[2], "muons")); });
  };
}

// The scalar fast path of PDF, CDF, Mean and StDev (ScalarMethod.h): the
// same calls as OfSignal's and OfMuons's for one point.
template <double (tls::VTankResponse::*Query)(double, double, double, unsigned long) const>
struct OfSignalScalar {
  // ScalarMethod compares this with the number of positional arguments and sizes its array by it,
  // so it has to equal the length of Values4.
  static constexpr std::size_t kArguments = 4;
  using Bound = TankResponse;
  // Looks at theta and r only. A bad muon number is left to MuonCount in Call, whose exception
  // ScalarMethod swallows before repeating the call through pybind11, which then reports it.
  static bool Quiet(const TankResponse& t, const Values4& v) { return t.IsQuietQuery(v[1], v[2]); }
  static double Call(const TankResponse& t, const Values4& v)
  {
    return (t.GetModel().*Query)(v[0], v[1], v[2], MuonCount(v[3], "muons"));
  }
};

// The query is a template argument, not a captured pointer as in OfMuons, because ScalarMethod
// calls static functions and has no object in which to keep one.
template <double (tls::VTankResponse::*Query)(double, double, unsigned long) const>
struct OfMuonsScalar {
  static constexpr std::size_t kArguments = 3;
  using Bound = TankResponse;
  // Here theta and r are the first two values; using the indices of OfSignalScalar would test r as
  // a zenith and the muon number as a distance.
  static bool Quiet(const TankResponse& t, const Values3& v) { return t.IsQuietQuery(v[0], v[1]); }
  static double Call(const TankResponse& t, const Values3& v)
  {
    return (t.GetModel().*Query)(v[0], v[1], MuonCount(v[2], "muons"));
  }
};

// poisson_pdf and poisson_cdf (kCdf; called with four arguments, its
// complement is false) likewise.
template <bool kCdf>
struct FoldedScalar {
  // poisson_cdf has a fifth parameter, `complement`. Passing it, by position or by keyword, fails
  // ScalarMethod's test for exactly four positional arguments, and the call goes to the pybind11
  // function, which honours it.
  static constexpr std::size_t kArguments = 4;
  using Bound = TankResponse;
  static bool Quiet(const TankResponse& t, const Values4& v) { return t.IsQuietQuery(v[1], v[2]); }
  static double Call(const TankResponse& t, const Values4& v)
  {
    // The false given to the CDF has to stay equal to the default of `complement` in the binding,
    // or poisson_cdf would answer four floats differently from four arrays.
    if constexpr (kCdf)
      return t.GetModel().PoissonConvolvedCDF(v[0], v[1], v[2], FoldedMean(v[3]), false);
    else
      return t.GetModel().PoissonConvolvedPDF(v[0], v[1], v[2], FoldedMean(v[3]));
  }
};

// Each name gets a struct of its own because ScalarMethod keeps its fallback function and method
// definition in statics per Scalar type. Were two methods to share one type, the second Install
// would overwrite the fallback of the first. kName must also match the name given to def, since
// Install looks the method up by it.
struct PdfScalar : OfSignalScalar<&tls::VTankResponse::PDF> {
  static constexpr const char* kName = "pdf";
};
struct CdfScalar : OfSignalScalar<&tls::VTankResponse::CDF> {
  static constexpr const char* kName = "cdf";
};
struct MeanScalar : OfMuonsScalar<&tls::VTankResponse::Mean> {
  static constexpr const char* kName = "mean";
};
struct StDevScalar : OfMuonsScalar<&tls::VTankResponse::StDev> {
  static constexpr const char* kName = "stdev";
};
struct PoissonPdfScalar : FoldedScalar<false> {
  static constexpr const char* kName = "poisson_pdf";
};
struct PoissonCdfScalar : FoldedScalar<true> {
  static constexpr const char* kName = "poisson_cdf";
};

}  // namespace

// Lets other bindings use the model directly, as the study does for its truth and its fits. The
// reference is into the Python object, which the caller must keep alive while using it.
const tls::VTankResponse&
TankResponseModel(const py::handle& tankResponse)
{
  return RequireBound<TankResponse>(tankResponse, "orvane.TankResponse").GetModel();
}

void
AddTankResponse(py::module_& module)
{
  static const std::string doc = WithModelNames(kClassDoc, tls::ModelFamily::eTankResponse);
  // Held in a variable because the Install calls at the end need the finished type.
  py::class_<TankResponse> tankResponse(module, "TankResponse", doc.c_str());
  tankResponse
      .def(py::init<const py::object&, const std::optional<std::string>&>(), "config"_a, "element"_a = py::none())
      .def_readonly_static("MAX_MEAN_MUONS", &tls::VTankResponse::kMaxFoldedMeanMuons,
                           "The largest mean_muons the Poisson folds take (1e9).")
      .def_property_readonly("name", &TankResponse::GetName, "The model's element name, e.g. \"TabularTankResponse\".")
      .def_property_readonly(
          "theta_range",
          [](const TankResponse& t) { return std::make_pair(t.GetModel().GetThetaMin(), t.GetModel().GetThetaMax()); },
          "(lowest, highest) zenith [rad] the model is meant for.")
      .def_property_readonly(
          "radius_range",
          [](const TankResponse& t) {
            return std::make_pair(t.GetModel().GetRadiusMin(), t.GetModel().GetRadiusMax());
          },
          "(lowest, highest) distance from the shower axis [m] the model is meant for.")
      .def("pdf", OfSignal(&tls::VTankResponse::PDF, "signal"), "signal"_a, "theta"_a, "r"_a, "muons"_a,
           "Density [1/VEM] of the signal [VEM] when exactly `muons` muons cross the tank.")
      .def("cdf", OfSignal(&tls::VTankResponse::CDF, "threshold"), "threshold"_a, "theta"_a, "r"_a, "muons"_a,
           "Probability that the signal is below `threshold` [VEM] for exactly `muons` muons.")
      .def("mean", OfMuons(&tls::VTankResponse::Mean), "theta"_a, "r"_a, "muons"_a,
           "Mean signal [VEM] for exactly `muons` muons.")
      .def("stdev", OfMuons(&tls::VTankResponse::StDev), "theta"_a, "r"_a, "muons"_a,
           "Standard deviation of the signal [VEM] for exactly `muons` muons.")
      .def(
          "poisson_pdf",
          [](const TankResponse& t, py::object signal, py::object theta, py::object r, py::object meanMuons) {
            t.CheckQuery(theta, r);
            const tls::VTankResponse& model = t.GetModel();
            // Same layout as OfSignal, but the last value is a real mean and not a count, so it
            // goes through FoldedMean and may be fractional, such as 2.5.
            return Evaluate(
                Arguments4{{{"signal", signal}, {"theta", theta}, {"r", r}, {"mean_muons", meanMuons}}},
                [&](const Values4& v) { return model.PoissonConvolvedPDF(v[0], v[1], v[2], FoldedMean(v[3])); });
          },
          "signal"_a, "theta"_a, "r"_a, "mean_muons"_a,
          "Density [1/VEM] of the signal when the muon number is Poisson-distributed with mean `mean_muons`.")
      .def(
          "poisson_cdf",
          [](const TankResponse& t, py::object threshold, py::object theta, py::object r, py::object meanMuons,
             const bool complement) {
            t.CheckQuery(theta, r);
            const tls::VTankResponse& model = t.GetModel();
            // `complement` is a plain bool outside the argument list: it does not broadcast, and
            // one value holds for all points of the call.
            return Evaluate(
                Arguments4{{{"threshold", threshold}, {"theta", theta}, {"r", r}, {"mean_muons", meanMuons}}},
                [&](const Values4& v) {
                  return model.PoissonConvolvedCDF(v[0], v[1], v[2], FoldedMean(v[3]), complement);
                });
          },
          "threshold"_a, "theta"_a, "r"_a, "mean_muons"_a, "complement"_a = false,
          "Probability that the folded signal is below `threshold` [VEM]; with complement=True the\n"
          "probability that it is above, summed directly (not as one minus the former).")
      .def(
          "poisson_mean_stdev",
          [](const TankResponse& t, py::object theta, py::object r, py::object meanMuons) {
            t.CheckQuery(theta, r);
            const tls::VTankResponse& model = t.GetModel();
            // Uses Broadcast directly because the model yields mean and deviation in one call,
            // whereas the function given to Evaluate returns a single number per point.
            Broadcast<3> broadcast(Arguments3{{{"theta", theta}, {"r", r}, {"mean_muons", meanMuons}}});
            py::array_t<double> means = broadcast.GetResult();
            py::array_t<double> stDevs = broadcast.NewResult();
            // The raw pointers are taken while the GIL is still held; the loop then writes to
            // plain memory at index k and touches no Python object.
            double* const mean = means.mutable_data();
            double* const stDev = stDevs.mutable_data();
            {
              // The inner block ends the release before Finish and make_tuple, which create Python
              // objects. If FoldedMean throws at some point, the partly filled arrays are simply
              // dropped.
              ReleasedGil released;
              broadcast.ForEach([&](const py::ssize_t k, const Values3& v) {
                model.PoissonConvolvedMeanAndStDev(mean[k], stDev[k], v[0], v[1], FoldedMean(v[2]));
              });
            }
            return py::make_tuple(broadcast.Finish(means), broadcast.Finish(stDevs));
          },
          "theta"_a, "r"_a, "mean_muons"_a,
          "(mean, stdev) [VEM] of the signal folded over a Poisson muon number of mean `mean_muons`.")
      .def("__repr__", [](const TankResponse& t) {
        return py::str("<orvane.TankResponse {} from {}>").format(t.GetName(), PrintableName(t.GetConfig()));
      });
  // Install replaces an attribute it first reads, so these calls must follow the def of each
  // method. poisson_mean_stdev has no fast path: Scalar::Call returns one double, and that method
  // gives two.
  ScalarMethod<PdfScalar>::Install(tankResponse);
  ScalarMethod<CdfScalar>::Install(tankResponse);
  ScalarMethod<MeanScalar>::Install(tankResponse);
  ScalarMethod<StDevScalar>::Install(tankResponse);
  ScalarMethod<PoissonPdfScalar>::Install(tankResponse);
  ScalarMethod<PoissonCdfScalar>::Install(tankResponse);
}

}  // namespace orvane::python
