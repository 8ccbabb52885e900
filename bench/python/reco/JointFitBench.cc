// orvane.reco.fit of the 30-station event of MuonScaleFitBench (core and
// N19 together, with the profile-likelihood interval of N19) beside what a
// user of iminuit would write: MIGRAD on −orvane.reco.log_likelihood over
// (cx, cy, N19), started from the same signal barycentre and fixed-core
// fit there, then MINOS for the interval of N19. Both answers are checked
// equal to 1e-4 (N19 and the interval's ends relative, the core to 0.1 m)
// before anything is timed. One thread each.

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <pybind11/stl.h>

#include <common/RatioReporter.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

constexpr const char* kSetUp = R"(
import dataclasses
import iminuit
import orvane
import orvane.reco as reco
from orvane.units import deg

tank = orvane.TankResponse(EXAMPLES + "/SimpleTankResponse.xml")
profile = orvane.MuonProfile(EXAMPLES + "/ParametricMuonProfile.xml")
em = orvane.EMComponent(EXAMPLES + "/EMComponent/EMComponentZor.xml")
event = reco.simulate(tank, profile, em, theta=65 * deg, phi=0.0, n19=1.0, events=1, seed=2026)[0]
# The 30 stations with the most muons expected at the true core, as MuonScaleFitBench cuts them.
cx, cy = event.core_true
nu = profile.n_muon([s.x - cx for s in event.stations], [s.y - cy for s in event.stations],
                    event.theta, event.phi, 1e19)
order = sorted(range(len(event.stations)), key=lambda i: -nu[i])
event.stations = [event.stations[i] for i in order[:30]]


def ours():
    f = reco.fit(event, tank, profile, em)
    return f.n19, f.n19_lower, f.n19_upper, f.core[0], f.core[1]


def with_iminuit():
    triggered = [s for s in event.stations if s.triggered and s.active]
    total = sum(s.signal for s in triggered)
    bx = sum(s.signal * s.x for s in triggered) / total
    by = sum(s.signal * s.y for s in triggered) / total
    start = reco.fit(dataclasses.replace(event, core=(bx, by)), tank, profile, em, fix_core=True).n19

    def nll(cx, cy, n19):
        return -reco.log_likelihood(event, n19, tank, profile, em, core=(cx, cy))

    m = iminuit.Minuit(nll, cx=bx, cy=by, n19=start)
    m.errordef = iminuit.Minuit.LIKELIHOOD
    m.limits["n19"] = (1e-3, 1e3)
    m.errors = (100.0, 100.0, 0.1 * start)
    # The default tolerance leaves N19 7e-5 off the maximum; this one meets 1e-4 on every number.
    m.tol = 1e-3
    m.migrad()
    m.minos("n19")
    e = m.merrors["n19"]
    n19 = m.values["n19"]
    return n19, n19 + e.lower, n19 + e.upper, m.values["cx"], m.values["cy"]
)";

py::object gOurs;
py::object gIminuit;

void
Ours(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(gOurs().ptr());
}

void
Iminuit(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(gIminuit().ptr());
}

// The largest relative difference of N19 and its interval's ends, and the
// core's distance; throws where they are not equal to 1e-4.
void
CheckAgreement()
{
  const auto a = gOurs().cast<std::vector<double>>();
  const auto b = gIminuit().cast<std::vector<double>>();
  double relative = 0;
  for (int i = 0; i < 3; ++i)
    relative = std::max(relative, std::fabs(a[i] - b[i]) / std::fabs(b[i]));
  const double core = std::hypot(a[3] - b[3], a[4] - b[4]);
  std::printf(
      "orvane.reco.fit vs iminuit: N19 %.6f [%.6f, %.6f], core (%.2f, %.2f) m; largest relative "
      "difference of N19 and its ends %.1e, cores %.3f m apart\n",
      a[0], a[1], a[2], a[3], a[4], relative, core);
  if (!(relative <= 1e-4 && core <= 0.1))
    throw std::runtime_error("orvane.reco.fit and iminuit differ");
}

}  // namespace

int
main(int argc, char** argv)
{
  std::vector<char*> arguments{argv[0]};
  std::string repetitions = "--benchmark_repetitions=5";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  arguments.push_back(repetitions.data());
  arguments.push_back(interleaving.data());
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  py::scoped_interpreter interpreter;
  py::module_::import("sys").attr("path").attr("insert")(0, ORVANE_PYTHON_PATH);
  int status = 0;
  {
    py::dict scope;
    scope["__builtins__"] = py::module_::import("builtins");
    scope["EXAMPLES"] = ORVANE_EXAMPLES;
    try {
      py::exec(kSetUp, scope);
      gOurs = scope["ours"];
      gIminuit = scope["with_iminuit"];
      CheckAgreement();
      benchmark::RegisterBenchmark("JointFit/orvane", Ours)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("JointFit/iminuit", Iminuit)->Unit(benchmark::kMillisecond);
      bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
      benchmark::RunSpecifiedBenchmarks(&reporter);
      reporter.PrintSpeedUps({{"joint fit vs iminuit MIGRAD + MINOS", "JointFit/orvane", "JointFit/iminuit"}});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "PythonJointFitBench: %s\n", e.what());
      status = 1;
    }
    gOurs = gIminuit = py::object();
  }
  benchmark::Shutdown();
  return status;
}
