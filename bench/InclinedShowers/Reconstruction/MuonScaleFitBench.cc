// SPDX-License-Identifier: BSD-3-Clause
// Likelihood evaluations and fits per second of the muon-scale fit for a
// 30-station event, with the shipped simple tank model, parametric muon
// profile and EMComponentZor. Beside each, the plain algorithm: the
// likelihood written out as its formula (the straightforward code a
// competent user would write), asking the muon profile and the EM
// model again for every station at every evaluation, and the same fit
// search over it. The final lines print how many times faster the library
// is. bench/python/orvane/reco/reco_bench.py runs this program and the same
// calls through orvane.reco.

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>
#include <InclinedShowers/Reconstruction/JointFit.h>
#include <InclinedShowers/Reconstruction/LogScaleSearch.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <tls/ShowerPlaneGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kStations = 30;

utl::Branch
Example(const std::string& file)
{
  return utl::Reader(std::string(ORVANE_SOURCE_DIR) + "/examples/" + file).GetTopBranch();
}

struct Models {
  const tls::VTankResponse& fTank = SimpleTankResponseNS::TankResponse::GetInstance(Example("SimpleTankResponse.xml"));
  ParametricMuonProfileNS::ParametricMuonProfile fProfile{Example("ParametricMuonProfile.xml")};
  tls::EMComponentZor fEM{Example("EMComponent/EMComponentZor.xml")};
};

Models&
GetModels()
{
  static Models models;
  return models;
}

// A simulated event at 65°, N19 = 1, seed 2026, cut to its 30 stations with
// the most muons expected (stable order; reco_bench.py cuts the
// same way).
const tls::InclinedEvent&
ThirtyStationEvent()
{
  static const tls::InclinedEvent event = [] {
    Models& m = GetModels();
    tls::InclinedShowerSimulator simulator(m.fTank, m.fProfile, &m.fEM);
    tls::InclinedEvent e = simulator.Simulate(65 * utl::degree, 0, 1, 3, 1, 2026)[0];
    // The fixed-core fits hold the core at the truth.
    e.fCoreX = e.fCoreTrueX;
    e.fCoreY = e.fCoreTrueY;
    const auto nu = [&](const tls::InclinedStation& s) {
      return m.fProfile.NMuon(s.fX - e.fCoreX, s.fY - e.fCoreY, e.fTheta, e.fPhi, 1e19);
    };
    std::stable_sort(e.fStations.begin(), e.fStations.end(),
                     [&](const auto& a, const auto& b) { return nu(a) > nu(b); });
    e.fStations.resize(kStations);
    return e;
  }();
  return event;
}

// ln L summed station by station: a triggered station adds the log of the
// tank's folded PDF at its muon part of the signal, a silent one the log of
// the folded CDF at the threshold, every model asked at every evaluation.
double
PlainLogLikelihood(const tls::InclinedEvent& e, const double n19)
{
  Models& m = GetModels();
  double triggered = 0, silent = 0;
  for (const tls::InclinedStation& s : e.fStations) {
    const double dx = s.fX - e.fCoreX, dy = s.fY - e.fCoreY;
    const double r = tls::rPerpendicular(dx, dy, e.fTheta, e.fPhi);
    const double ratio = m.fEM.SignalRatio(dx, dy, 0, e.fTheta, e.fPhi);
    const double mu = n19 * m.fProfile.NMuon(dx, dy, e.fTheta, e.fPhi, 1e19);
    if (s.fTriggered)
      triggered += std::log(m.fTank.PoissonConvolvedPDF(s.fSignal / (1 + ratio), e.fTheta, r, mu) / (1 + ratio));
    else
      silent += std::log(m.fTank.PoissonConvolvedCDF(e.fThreshold / (1 + ratio), e.fTheta, r, mu, false));
  }
  return triggered + silent;
}

constexpr double kScales[] = {0.6, 0.9, 1.0, 1.2, 1.7};

void
SetRate(benchmark::State& state, const char* name, const double perIteration)
{
  state.counters[name] = benchmark::Counter(perIteration, benchmark::Counter::kIsIterationInvariantRate);
}

void
LogLikelihood(benchmark::State& state)
{
  Models& m = GetModels();
  const tls::MuonScaleLikelihood likelihood(ThirtyStationEvent(), m.fTank, m.fProfile, &m.fEM);
  for (auto _ : state)
    for (const double n19 : kScales)
      benchmark::DoNotOptimize(likelihood.LogLikelihood(n19));
  SetRate(state, "evaluations/s", std::size(kScales));
}

void
PlainLogLikelihoodLoop(benchmark::State& state)
{
  for (auto _ : state)
    for (const double n19 : kScales)
      benchmark::DoNotOptimize(PlainLogLikelihood(ThirtyStationEvent(), n19));
  SetRate(state, "evaluations/s", std::size(kScales));
}

// A whole fit, the likelihood's station terms included.
void
Fit(benchmark::State& state)
{
  Models& m = GetModels();
  for (auto _ : state)
    benchmark::DoNotOptimize(tls::FitMuonScale(ThirtyStationEvent(), m.fTank, m.fProfile, &m.fEM).fN19);
  SetRate(state, "fits/s", 1);
}

// The maximum found by a scan of the six decades and Brent's refinement,
// then the interval's ends: the half width of the interval.
double
ScanAndInterval(const std::function<double(double)>& lnL)
{
  const tls::LogScaleMaximum best = tls::FindMaximumOnLogScale(lnL, 1e-3, 1e3);
  const double lower = tls::FindLevelCrossingOnLogScale(lnL, best.fValue - 0.5, best.fX, 1e-3);
  const double upper = tls::FindLevelCrossingOnLogScale(lnL, best.fValue - 0.5, best.fX, 1e3);
  return 0.5 * (upper - lower);
}

// The same search and interval over the plain likelihood.
void
PlainFit(benchmark::State& state)
{
  const auto lnL = [](const double n19) { return PlainLogLikelihood(ThirtyStationEvent(), n19); };
  for (auto _ : state)
    benchmark::DoNotOptimize(ScanAndInterval(lnL));
  SetRate(state, "fits/s", 1);
}

// Today's fixed-core fit before the moment estimate: the same Brent
// refinement and interval, bracketed by a scan of the six decades.
void
ScanFit(benchmark::State& state)
{
  Models& m = GetModels();
  for (auto _ : state) {
    const tls::MuonScaleLikelihood likelihood(ThirtyStationEvent(), m.fTank, m.fProfile, &m.fEM);
    benchmark::DoNotOptimize(
        ScanAndInterval([&](const double n19) { return likelihood.LogLikelihoodOrExcluded(n19); }));
  }
  SetRate(state, "fits/s", 1);
}

// The fit of the core and N19 together with its profile interval, started
// from the signal barycentre (the event gives no core).
void
JointFit(benchmark::State& state)
{
  Models& m = GetModels();
  tls::InclinedEvent event = ThirtyStationEvent();
  event.fCoreX = event.fCoreY = std::numeric_limits<double>::quiet_NaN();
  unsigned long evaluations = 0;
  for (auto _ : state) {
    const tls::MuonScaleFit fit = tls::FitCoreAndMuonScale(event, m.fTank, m.fProfile, &m.fEM);
    evaluations = fit.fEvaluations;
    benchmark::DoNotOptimize(fit.fN19);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  SetRate(state, "fits/s", 1);
}

BENCHMARK(LogLikelihood);
BENCHMARK(PlainLogLikelihoodLoop);
BENCHMARK(Fit);
BENCHMARK(PlainFit);
BENCHMARK(ScanFit);
BENCHMARK(JointFit);

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const tls::InclinedEvent& event = ThirtyStationEvent();
  const auto triggered = std::count_if(event.fStations.begin(), event.fStations.end(),
                                       [](const tls::InclinedStation& s) { return s.fTriggered; });
  std::printf("event: %zu stations, %ld triggered\n", event.fStations.size(), static_cast<long>(triggered));
  reporter.PrintSpeedUps({{"log-likelihood", "LogLikelihood", "PlainLogLikelihoodLoop"},
                          {"fit", "Fit", "PlainFit"},
                          {"fixed-core fit vs the six-decade scan", "Fit", "ScanFit"}});
  benchmark::Shutdown();
  return 0;
}
