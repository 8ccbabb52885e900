// SPDX-License-Identifier: BSD-3-Clause
// Cost of one S_em/S_mu evaluation through the selector (virtual call, zenith
// clamp, shared projection) beside the formulas written out plainly in one
// function (tests/reference/InclinedShowers/EMComponent/), for the simple and
// the fitted-profile model. The stations sweep
// the inner, outer and frozen distance ranges and the zenith range. The
// plain side is the straightforward code a competent user would write.

#include <tls/EMComponent.h>
#include <utl/ErrorLogger.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>
#include <reference/InclinedShowers/EMComponent/PlainEMComponentZor.h>
#include <reference/InclinedShowers/EMComponent/PlainSimpleEMComponent.h>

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

struct Station {
  double fX, fY, fTheta, fPhi;
};

std::vector<Station>
MakeStations()
{
  std::vector<Station> stations;
  for (int i = 0; i < 256; ++i) {
    // Sixteen distances, evenly spaced in log10: i % 16 = 0 gives 10^1.3, about 20 m, and 15 gives
    // 10^4 m, each step a factor of about 1.5.
    const double r = std::pow(10., 1.3 + 2.7 * (i % 16) / 15.);  // 20 m to 10 km
    const double angle = 0.37 * i;
    // The zenith takes seven values from 60.5° to 88.5°. As 7 and 16 share no factor, all 112
    // pairs of distance and zenith occur among the 256 stations.
    stations.push_back({r * std::cos(angle), r * std::sin(angle), (60.5 + 28 * (i % 7) / 6.) * utl::degree, 0.11 * i});
  }
  return stations;
}

const std::vector<Station> kStations = MakeStations();

utl::Branch
Branch(const std::string& xml)
{
  return utl::Reader::FromString(xml).GetTopBranch();
}

void
RunLibrary(benchmark::State& state, const std::string& xml)
{
  std::ostringstream silence;
  // The logger is a singleton and would keep pointing at this local stream, so it is reset below
  // before the stream goes out of scope. The model is built between the two calls, outside the
  // timed loop.
  utl::ErrorLogger::GetInstance().SetStream(&silence);
  const tls::EMComponent model(Branch(xml));
  utl::ErrorLogger::GetInstance().SetStream(nullptr);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask replaces a modulo and works because there are exactly 256 stations; a different
    // count needs a different mask.
    const Station& s = kStations[i++ & 255];
    benchmark::DoNotOptimize(model.SignalRatio(s.fX, s.fY, 0, s.fTheta, s.fPhi));
  }
  state.SetItemsProcessed(state.iterations());
}

// The plain function is a template argument, not a run-time pointer, so the compiler knows the
// callee and may inline it.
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

BENCHMARK_CAPTURE(RunLibrary, Simple, std::string("<SimpleEMComponent/>"))->Name("BM_SimpleLibrary");
BENCHMARK_TEMPLATE(RunPlain, plain::SimpleEMComponent)->Name("BM_SimplePlain");
BENCHMARK_CAPTURE(RunLibrary, Zor, std::string("<EMComponentZor><asymmetry>false</asymmetry></EMComponentZor>"))
    ->Name("BM_ZorLibrary");
BENCHMARK_TEMPLATE(RunPlain, plain::EMComponentZor)->Name("BM_ZorPlain");
// This variant has no plain partner: it is timed, but takes part neither in the bitwise check nor
// in the printed ratios.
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
      const double plainA = plain::SimpleEMComponent(s.fX, s.fY, s.fTheta, s.fPhi);
      const double plainB = plain::EMComponentZor(s.fX, s.fY, s.fTheta, s.fPhi);
      // Comparing bytes is stricter than ==: +0 and -0 count as different, while NaNs with the
      // same bits count as equal. Each mismatch adds one, out of 2 * 256 = 512 evaluations.
      differing += std::memcmp(&a, &plainA, sizeof a) != 0;
      differing += std::memcmp(&b, &plainB, sizeof b) != 0;
    }
    std::cout << "library and plain formulas identical on all " << 2 * kStations.size()
              << " evaluations: " << (differing ? "NO" : "yes") << " (" << differing << " differ)\n";
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedUps({{"Simple", "BM_SimpleLibrary", "BM_SimplePlain"}, {"Zor", "BM_ZorLibrary", "BM_ZorPlain"}});
  // A mismatch does not stop the benchmarks; it shows up only in the line printed above and in the
  // exit status.
  return differing ? 1 : 0;
}
