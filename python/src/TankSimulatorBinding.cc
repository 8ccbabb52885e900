// SPDX-License-Identifier: BSD-3-Clause
// orvane.TankSimulator: photoelectrons from the tabulated tank simulator,
// drawn from a random stream the object owns.

#include "Bindings.h"
#include "Broadcast.h"
#include "ConfigElement.h"
#include "Errors.h"
#include "LibraryOutput.h"
#include "ReleasedGil.h"

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>
#include <utl/Units.h>

#include <pybind11/stl.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;
namespace tts = TabulatedTankSimulatorNS;

namespace {

// Loads the simulator's tables and samples photoelectron numbers from them for Python. A pe call
// turns the particle name into a code, broadcasts energy and zenith, checks all points, and then
// draws one sample per point from the object's engine under a mutex, since the GIL is released
// meanwhile. The flags of that call are stored on the object only once the loop has succeeded.
// mean_pe asks the same tables for the mean and touches neither engine nor flags.
int
ParticleCode(const std::string& particle)
{
  const int code = tts::ParticleCode(particle);
  // A negative code marks a name the simulator does not know; the message lists the names it does.
  if (code < 0)
    throw py::value_error(std::string("particle must be \"") + tts::muonName + "\", \"" + tts::electronName +
                          "\" or \"" + tts::gammaName + "\", found \"" + particle + "\"");
  return code;
}

// Kinetic energy [eV] to the simulator's GeV; ValueError outside its domain.
double
KineticEnergyGeV(const double energy, const double theta)
{
  // The negated comparison also catches NaN, and isfinite then catches infinity. Zero is refused,
  // as the energy must be strictly positive.
  if (!(energy > 0) || !std::isfinite(energy))
    throw py::value_error("energy must be a positive, finite kinetic energy [eV], found " + FormatNumber(energy));
  // theta plays no part in the result; it is checked here so that one call vets a whole point,
  // which is how Pe tests its input before drawing.
  if (!std::isfinite(theta))
    throw py::value_error("theta must be a finite zenith [rad], found " + FormatNumber(theta));
  // For example, 1e9 eV becomes 1.
  return energy / utl::GeV;
}

std::uint64_t
SeedArgument(const py::object& seed)
{
  if (seed.is_none()) {
    std::random_device device;
    // Two draws fill the upper and the lower 32 bits. The result is kept in fSeed, so a randomly
    // seeded run can be repeated from the `seed` attribute.
    return (std::uint64_t(device()) << 32) ^ device();
  }
  // Takes whatever Python accepts as an index, numpy integers included, and refuses 3.0 with a
  // TypeError. On failure the pointer is null and the Python error already set, hence the test
  // that follows.
  const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(seed.ptr()));
  if (!value)
    throw py::error_already_set();
  // Compared as Python integers, before the conversion, since 2**64 does not fit the C++ type:
  // 2**64 - 1 passes, 2**64 and -1 are refused.
  if (value < py::int_(0) || value >= py::int_(py::module_::import("builtins").attr("pow")(2, 64)))
    throw py::value_error("seed must be a whole number from 0 to 2**64 - 1");
  return value.cast<std::uint64_t>();
}

// `size` as numpy's random generators take it: a whole number or a sequence
// of them (TypeError for anything else).
py::tuple
ShapeArgument(const py::object& size)
{
  // Released on purpose and never freed: a static py::object would be destroyed after the
  // interpreter has ended.
  static const py::handle index = py::object(py::module_::import("operator").attr("index")).release();
  if (PyIndex_Check(size.ptr()))
    return py::make_tuple(index(size));
  // Text and bytes are sequences to Python and must be turned away by name. Iterating over bytes
  // gives integers, so b\"ab\" would otherwise pass as the shape (97, 98).
  if (PyUnicode_Check(size.ptr()) || PyBytes_Check(size.ptr()) || !PySequence_Check(size.ptr()))
    throw py::type_error("size must be a whole number or a sequence of them, not " +
                         std::string(py::str(size.get_type().attr("__name__"))));
  py::list shape;
  for (const py::handle extent : size)
    shape.append(index(extent));
  return py::tuple(shape);
}

// A sample as the whole number it is, refused as the orvane tool refuses it
// where it is none an int64 holds.
std::int64_t
Counted(const double pe, const double f)
{
  // Tested before the cast, because converting a NaN or a double beyond the int64 range is
  // undefined in C++. The negated form sends NaN to the error as well.
  if (!(std::fabs(pe) <= tts::kMaxCountablePe))
    throw py::value_error("the tables give " + FormatNumber(pe) + " photoelectrons for the random number " +
                          FormatNumber(f) + "; they cannot be sampled here");
  return static_cast<std::int64_t>(pe);
}

class TankSimulator {
 public:
  // fEngine is seeded from fSeed, which works because fSeed is declared before it; members are
  // initialised in the order of declaration, not of this list.
  TankSimulator(const py::object& dataDir, const py::object& seed) :
    fDataDir(PathArgument(dataDir)), fSeed(SeedArgument(seed)), fEngine(fSeed)
  {
    // Comes before the GIL is released and before Load, so a missing folder is reported as such
    // and not as a failure to read a table.
    RequireExistingFolder(fDataDir, "data folder of the tank simulator");
    ReleasedGil released;
    const LibraryOutput output;
    fSimulator = tts::TankResponse::Load(fDataDir);
  }

  /// Samples over the broadcast energy and zenith, or over `size` when given.
  py::object Pe(const std::string& particle, const py::object& energy, const py::object& theta, const py::object& size)
  {
    const int itype = ParticleCode(particle);
    std::array<Argument, 2> arguments{{{"energy", energy}, {"theta", theta}}};
    if (!size.is_none()) {
      // numpy's convention: parameters broadcast to the requested shape.
      static const py::handle broadcastTo = py::object(py::module_::import("numpy").attr("broadcast_to")).release();
      const py::tuple shape = ShapeArgument(size);
      // Done before Broadcast sees the arguments, so both already have the requested shape. An
      // energy of shape (3,) fits size (2, 3), but numpy refuses it for size (2,).
      for (Argument& argument : arguments)
        argument.fValue = broadcastTo(RealArray(argument), shape);
    }
    Broadcast<2> broadcast(arguments);
    py::array_t<std::int64_t> samples(broadcast.GetShape());
    py::array_t<bool> decayed(broadcast.GetShape());
    py::array_t<bool> outside(broadcast.GetShape());
    // Arrays are allocated and their pointers taken under the GIL; the loops below write through
    // the pointers alone.
    std::int64_t* const pe = samples.mutable_data();
    bool* const decay = decayed.mutable_data();
    bool* const out = outside.mutable_data();
    {
      ReleasedGil released;
      const LibraryOutput output;  // the sampler's warnings
      // Every point is checked before the first draw: a refused call leaves
      // the random stream where it was.
      broadcast.ForEach([](py::ssize_t, const std::array<double, 2>& v) { KineticEnergyGeV(v[0], v[1]); });
      // With the GIL released, two Python threads may be in pe on one object; the lock keeps the
      // draws of one call consecutive. It is taken after the release and given up before the GIL
      // is reacquired, so no thread waits for the GIL while holding it.
      const std::lock_guard<std::mutex> lock(fMutex);
      std::uniform_real_distribution<double> uniform(0, 1);
      broadcast.ForEach([&](const py::ssize_t k, const std::array<double, 2>& v) {
        // The distribution covers [0, 1), so 0 can occur and is drawn again.
        double f = 0;
        while (f == 0)  // the sampler takes numbers strictly inside (0, 1)
          f = uniform(fEngine);
        // GetPe fills both flags of point k besides returning the sample. If Counted throws, the
        // assignments below are not reached, and `decayed` and `outside_range` still describe the
        // previous call.
        pe[k] = Counted(fSimulator->GetPe(KineticEnergyGeV(v[0], v[1]), v[1], itype, f, decay[k], out[k]), f);
      });
    }
    const bool scalar = broadcast.IsScalar();
    // Back under the GIL, as these create and replace Python objects. The flags take the same form
    // as the samples: a plain bool beside an int, arrays beside an array.
    fDecayed = scalar ? py::object(py::bool_(*decayed.data())) : py::object(decayed);
    fOutside = scalar ? py::object(py::bool_(*outside.data())) : py::object(outside);
    return scalar ? py::object(py::int_(*samples.data())) : py::object(samples);
  }

  py::object MeanPe(const std::string& particle, const py::object& energy, const py::object& theta) const
  {
    const int itype = ParticleCode(particle);
    const LibraryOutput output;  // the sampler's warnings
    return Evaluate(
        std::array<Argument, 2>{{{"energy", energy}, {"theta", theta}}}, [&](const std::array<double, 2>& v) {
          bool decayed = false;
          bool outside = false;
          // kMeanRequest stands where pe passes its random number. The two flags are required by
          // the signature and dropped here.
          return fSimulator->GetPe(KineticEnergyGeV(v[0], v[1]), v[1], itype, tts::kMeanRequest, decayed, outside);
        });
  }

  const tts::TankResponse& GetSimulator() const { return *fSimulator; }
  const std::string& GetDataDir() const { return fDataDir; }
  std::uint64_t GetSeed() const { return fSeed; }
  const py::object& GetDecayed() const { return fDecayed; }
  const py::object& GetOutside() const { return fOutside; }

 private:
  std::string fDataDir;
  std::uint64_t fSeed;
  // Advanced by Pe alone, under fMutex. Results depend on the order of draws, so changing how many
  // a point consumes changes the samples of a given seed.
  std::mt19937_64 fEngine;
  std::unique_ptr<const tts::TankResponse> fSimulator;
  py::object fDecayed = py::none();
  py::object fOutside = py::none();
  std::mutex fMutex;
};

const char* const kClassDoc = R"(The tabulated tank simulator: photoelectron numbers of muons, electrons
and photons entering a water-Cherenkov tank, sampled from distributions
tabulated from a Geant4 simulation over kinetic energy and zenith.

TankSimulator(data_dir, seed=None) loads the three table files
data_dir/cdffiles-2010/{muon,electron,gamma}.dat (as `orvane pe --data`
does; FileNotFoundError when one is missing, orvane.NoDataForModelError
when one cannot be read). The object owns its random stream
(std::mt19937_64 seeded with `seed`, a random one when None; the `seed`
attribute tells which): the same seed gives the same samples, and the
same as `orvane pe --samples N --seed S`.

Energies are kinetic energies in eV (orvane.units.GeV), zeniths in rad.
Points outside the tables' grid are extrapolated from its edge cells.)";

}  // namespace

// Gives the study the tables without the engine, so simulating events leaves the object's own
// stream where it was. The reference lasts as long as the Python object.
const tts::TankResponse&
TankSimulatorModel(const py::handle& tankSimulator)
{
  return RequireBound<TankSimulator>(tankSimulator, "orvane.TankSimulator").GetSimulator();
}

void
AddTankSimulator(py::module_& module)
{
  // The study looks up orvane.TankSimulator by this name to tell a simulator from a response
  // model, so renaming the class breaks that test.
  py::class_<TankSimulator>(module, "TankSimulator", kClassDoc)
      .def(py::init<const py::object&, const py::object&>(), "data_dir"_a, "seed"_a = py::none())
      .def("pe", &TankSimulator::Pe, "particle"_a, "energy"_a, "theta"_a, "size"_a = py::none(),
           "Photoelectron numbers of a particle (\"muon\", \"electron\" or \"gamma\") of kinetic energy\n"
           "`energy` [eV] at zenith `theta` [rad], drawn from the object's random stream: an int for\n"
           "scalar arguments without `size`, else an int64 array of shape `size` (or of the broadcast\n"
           "shape of energy and theta). `decayed` and `outside_range` then hold this call's flags.")
      .def("mean_pe", &TankSimulator::MeanPe, "particle"_a, "energy"_a, "theta"_a,
           "Mean photoelectron number (not rounded; for muons including the decay electrons),\n"
           "broadcast over energy [eV] and theta [rad].")
      .def_property_readonly("decayed", &TankSimulator::GetDecayed,
                             "For the last pe call: whether each muon was sampled as decaying in the tank\n"
                             "(a bool, or a bool array of the samples' shape); None before the first call.")
      .def_property_readonly("outside_range", &TankSimulator::GetOutside,
                             "For the last pe call: whether each point lay outside the tables' grid\n"
                             "(its value then extrapolated); None before the first call.")
      .def_property_readonly("seed", &TankSimulator::GetSeed, "The seed of the object's random stream.")
      .def_property_readonly(
          "data_dir", [](const TankSimulator& s) { return FileSystemText(s.GetDataDir()); },
          "The data folder the tables came from (names that are not UTF-8 as os.fsdecode gives them).")
      .def("__repr__", [](const TankSimulator& s) {
        return py::str("<orvane.TankSimulator tables from {}>").format(PrintableName(s.GetDataDir()));
      });
}

}  // namespace orvane::python
