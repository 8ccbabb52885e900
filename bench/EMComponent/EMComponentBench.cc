// Cost of one S_em/S_mu evaluation through the selector (virtual call, zenith
// clamp, shared projection) beside the formulas written out plainly in one
// function, for the simple and the fitted-profile model. The stations sweep
// the inner, outer and frozen distance ranges and the zenith range.

#include <tls/EMComponent.h>
#include <utl/ErrorLogger.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Times the library's EMComponent against hand-written versions of the same formulas, on a fixed
// set of 256 stations. Before any timing, main evaluates both on each station and counts results
// that differ in a single bit, since a speed ratio means something only for equal work. The
// registered benchmarks then run through RunLibrary and RunPlain, which step through the same
// stations in the same order. Finally the reporter pairs them by name and prints the time ratios,
// and the exit status tells whether the numbers agreed.
struct Station {
  double fX, fY, fTheta, fPhi;
};

std::vector<Station>
MakeStations()
{
  std::vector<Station> stations;
  // The benchmark loops pick stations with "& 255", which relies on exactly 256 entries.
  for (int i = 0; i < 256; ++i) {
    // Distance repeats every 16 stations and zenith every 7. As 16 and 7 share no factor, the
    // first 112 stations already cover each pairing. The zeniths run from 60.5 to 88.5 degrees,
    // inside the clamp limits of 60 and 89.
    const double r = std::pow(10., 1.3 + 2.7 * (i % 16) / 15.);  // 20 m to 10 km
    const double angle = 0.37 * i;
    stations.push_back({r * std::cos(angle), r * std::sin(angle), (60.5 + 28 * (i % 7) / 6.) * utl::degree, 0.11 * i});
  }
  return stations;
}

const std::vector<Station> kStations = MakeStations();

// The plain formulas, step by step, as one function each.
double
PlainSimple(const double x, const double y, double theta, const double phi)
{
  // Keep the order of operations in these functions: main compares the results bit for bit, and
  // merely regrouping a sum can change the last bit.
  const double deg = 3.14159265358979323846 / 180;
  if (60 * deg > theta)
    theta = 60 * deg;
  else if (theta > 89 * deg)
    theta = 89 * deg;
  // Rotates the station by phi, then shortens only the component along that direction by
  // cos(theta). At 60 degrees xr = 1000 becomes 500, while yr is unchanged.
  const double xr = std::cos(phi) * x + std::sin(phi) * y;
  const double yr = -std::sin(phi) * x + std::cos(phi) * y;
  const double xp = std::cos(theta) * xr;
  double r = std::sqrt(xp * xp + yr * yr);
  // Beyond 4000 m the result is frozen: a projected distance of 10000 gives the same value as
  // 4000.
  if (r > 4000)
    r = 4000;
  // The polynomials here take the angle in degrees, unlike PlainMu and PlainEm, which take
  // radians.
  const double t = theta / deg, t2 = t * t, t3 = t2 * t;
  const double b = -28.6294 + 1.13353 * t - 0.014913 * t2 + 6.53067e-05 * t3;
  const double c = 3.17347 * b + 0.204301;
  const double rp = std::exp(24.0906 - 0.313028 * t) - 495.571 + 11.5072 * t - 0.0642068 * t2;
  return c + rp / r - b * std::log10(r);
}

// r is the base-10 logarithm of the distance, not the distance itself: r = 2 becomes x = 100.
// PlainEm takes its arguments the same way.
double
PlainMu(const double r, const double t)
{
  const double c = std::cos(t), c2 = c * c, c3 = c2 * c, c4 = c3 * c, x = std::pow(10., r);
  const double a = 2.398568 + 66.20959 * c + 137.1171 * c2 - 148.2223 * c3;
  const double cc = 0.6364131 + 0.5880061 * c + 0.004025384 * c2;
  const double d = 4.299209 + 5.668097 * c - 13.45011 * c2 + 11.95753 * c3;
  const double e = -0.006214005 + 0.01735574 * c + 0.03047811 * c2 - 0.3364831 * c3 + 0.3505095 * c4;
  return a * std::pow(x / 2000, -cc) * std::pow(1 + x / 2000, -d) + e;
}

double
PlainEm(const double r, const double t)
{
  const double deg = 3.14159265358979323846 / 180;
  const double c = std::cos(t), c2 = c * c, c3 = c2 * c, x = std::pow(10., r);
  // The coefficients switch at two different angles: d and e at 70 degrees, a and cc at 72. At 71
  // degrees the upper forms of d and e therefore go with the lower forms of a and cc.
  const double d = t < 70 * deg ? 9.689558 - 13.61415 * c : 4.028661 + 3.251934 * c + 14.07006 * c2 - 44.65588 * c3;
  const double e = t < 70 * deg ? 0.008498621 - 0.02592573 * c : -0.0007711403 + 0.0006489431 * c;
  const double a =
      t < 72 * deg ? 0.13809 + 85.014 * c - 286.508 * c2 + 252.676 * c3 : 0.3836692 + 9.103229 * c + 27.80868 * c2;
  const double cc = t < 72 * deg ? 2.74957 - 13.0478 * c + 23.3996 * c2 : 1.023005 - 0.1936833 * c;
  return a * std::pow(x / 2000, -cc) * std::pow(1 + x / 2000, -d) + e;
}

double
PlainZor(const double x, const double y, double theta, const double phi)
{
  const double deg = 3.14159265358979323846 / 180;
  if (60 * deg > theta)
    theta = 60 * deg;
  else if (theta > 89 * deg)
    theta = 89 * deg;
  const double xr = std::cos(phi) * x + std::sin(phi) * y;
  const double yr = -std::sin(phi) * x + std::cos(phi) * y;
  const double xp = std::cos(theta) * xr;
  const double dist = std::sqrt(xp * xp + yr * yr);
  const double rlog = std::log10(dist);
  double mean = 0;
  // Below 100 m both signals follow a power law times an exponential, matched to the outer
  // formulas at 100 m.
  if (rlog < 2) {
    const double c = std::cos(theta), c2 = c * c, c3 = c2 * c, c4 = c3 * c, xx = std::pow(10., rlog);
    const double am = 265.894 + 7586.829 * c + 34678.2 * c2 + 5973.019 * c3 + 57359.7 * c4;
    // The decay length is solved from the condition at 100 m: inserting xx = 100 below makes the
    // am and power factors cancel and leaves exactly PlainMu(2, theta), up to rounding.
    const double l = -100 / std::log(PlainMu(2, theta) / (am * std::pow(100., -0.6)));
    const double mu = am * std::pow(xx, -0.6) * std::exp(-xx / l);
    const double b =
        theta < 72 * deg ? 19.02538 - 145.5794 * c + 372.4824 * c2 - 300.1939 * c3 : 1.072279 - 1.003438 * c;
    // Scaled so that the numerator below equals PlainEm(2, theta) at xx = 100. With mu matched as
    // well, the ratio has no jump where the branches meet.
    const double ae = PlainEm(2, theta) / (std::pow(100., -b) * std::exp(-100. / 300));
    mean = ae * std::pow(xx, -b) * std::exp(-xx / 300) / mu;
  } else {
    // Frozen beyond 10^3.7, about 5012 m: a projected distance of 10 km has rlog = 4 and is
    // evaluated at 3.7.
    const double rr = std::min(rlog, 3.7);
    mean = PlainEm(rr, theta) / PlainMu(rr, theta);
  }
  return mean;  // asymmetry off
}

utl::Branch
Branch(const std::string& xml)
{
  return utl::Reader::FromString(xml).GetTopBranch();
}

void
RunLibrary(benchmark::State& state, const std::string& xml)
{
  // Catches what the logger writes while the model is built. The stream is local, so the logger is
  // reset before the function ends and keeps no pointer to it. Construction stays outside the
  // timed loop.
  std::ostringstream silence;
  utl::ErrorLogger::GetInstance().SetStream(&silence);
  const tls::EMComponent model(Branch(xml));
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index without a division: i = 256 picks station 0 again.
    const Station& s = kStations[i++ & 255];
    benchmark::DoNotOptimize(model.SignalRatio(s.fX, s.fY, 0, s.fTheta, s.fPhi));
  }
  state.SetItemsProcessed(state.iterations());
}

// The function is a template argument, so its address is known at compile time and the compiler
// can inline the call, leaving the bare formula as the baseline.
template <double (*kPlain)(double, double, double, double)>
void
RunPlain(benchmark::State& state)
{
  std::size_t i = 0;
  for (auto _ : state) {
    const Station& s = kStations[i++ & 255];
    benchmark::DoNotOptimize(kPlain(s.fX, s.fY, s.fTheta, s.fPhi));
  }
  state.SetItemsProcessed(state.iterations());
}

// The names set here are the keys that main passes to Compare, so both places must change
// together.
BENCHMARK_CAPTURE(RunLibrary, Simple, std::string("<SimpleEMComponent/>"))->Name("BM_SimpleLibrary");
BENCHMARK_TEMPLATE(RunPlain, PlainSimple)->Name("BM_SimplePlain");
BENCHMARK_CAPTURE(RunLibrary, Zor, std::string("<EMComponentZor><asymmetry>false</asymmetry></EMComponentZor>"))
    ->Name("BM_ZorLibrary");
BENCHMARK_TEMPLATE(RunPlain, PlainZor)->Name("BM_ZorPlain");
// Has no plain counterpart, so it is timed but takes part in neither the bitwise check nor the
// ratios.
BENCHMARK_CAPTURE(RunLibrary, ZorAsymmetry, std::string("<EMComponentZor><asymmetry>true</asymmetry></EMComponentZor>"))
    ->Name("BM_ZorAsymmetryLibrary");

}  // namespace

int
main(int argc, char** argv)
{
  // The plain formulas must give the library's numbers bit for bit, or the
  // comparison is moot.
  int differing = 0;
  {
    std::ostringstream silence;
    utl::ErrorLogger::GetInstance().SetStream(&silence);
    const tls::EMComponent simple(Branch("<SimpleEMComponent/>"));
    const tls::EMComponent zor(Branch("<EMComponentZor><asymmetry>false</asymmetry></EMComponentZor>"));
    utl::ErrorLogger::GetInstance().SetStream(nullptr);
    for (const Station& s : kStations) {
      const double a = simple.SignalRatio(s.fX, s.fY, 0, s.fTheta, s.fPhi);
      const double b = zor.SignalRatio(s.fX, s.fY, 0, s.fTheta, s.fPhi);
      const double plainA = PlainSimple(s.fX, s.fY, s.fTheta, s.fPhi);
      const double plainB = PlainZor(s.fX, s.fY, s.fTheta, s.fPhi);
      // memcmp compares the bytes, so 0 and -0 count as different while identical NaNs count as
      // equal. Two models on 256 stations make 512 comparisons.
      differing += std::memcmp(&a, &plainA, sizeof a) != 0;
      differing += std::memcmp(&b, &plainB, sizeof b) != 0;
    }
    std::cout << "library and plain formulas identical on all " << 2 * kStations.size()
              << " evaluations: " << (differing ? "NO" : "yes") << " (" << differing << " differ)\n";
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Must follow the run, which supplies the timings. A ratio above 1 means the library is slower
  // than the plain formula.
  reporter.Compare({{"Simple", "BM_SimpleLibrary", "BM_SimplePlain"}, {"Zor", "BM_ZorLibrary", "BM_ZorPlain"}},
                   [](const std::string& model, const auto& library, const auto& plain) {
                     std::cout << model << ": library / plain formula time = "
                               << library.GetAdjustedCPUTime() / plain.GetAdjustedCPUTime() << "\n";
                   });
  // A mismatch does not stop the benchmarks, but it makes the program exit with 1.
  return differing ? 1 : 0;
}
