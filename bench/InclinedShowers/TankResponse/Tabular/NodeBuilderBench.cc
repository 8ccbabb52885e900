// SPDX-License-Identifier: BSD-3-Clause
// Time and memory of building the tabular model's tables from the example
// data (15 zeniths × 8 distances, NMuons = 30, 200-bin histograms), against
// the machine's peak and the plain triple loop:
//   Clock            the core's clock, timed on a chain of dependent integer
//                    additions (one per cycle on every x86-64 core)
//   RegisterPeak     multiplies and adds of AVX2 vectors on registers only,
//                    the highest rate of multiply-adds without FMA that code
//                    reaches on this core
//   PlainTripleLoop  the convolution sums term by term, one thread (the
//                    straightforward code a competent user would write)
//                    (tests/reference/InclinedShowers/TankResponse/Tabular/
//                    PlainLevels.h)
//   Kernel/<set>     the convolution kernel alone on every level of every
//                    node, for each instruction set this CPU runs
//   Build/<threads>  the whole construction, every table built (the
//                    BuildAllTables way), on 1, 2, 4, 8, all cores but one,
//                    all cores, and (0) the default team
// The peak is 8 multiply-adds per cycle and core: AVX2's 4 lanes on two
// multiply and two add pipes (or two FMA pipes used for one or the other),
// times the clock measured here. Every rate counts the m·n² products of
// level m of a node of n bins. The tables of a build are compared bit for
// bit with the plain loop's before anything is timed.

#include "BenchmarkSupport.h"

#include <InclinedShowers/TankResponse/Tabular/Convolution.h>
#include <utl/Reader.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using bench::Access;
using TabularTankResponseNS::EConvolutionKernel;

constexpr std::size_t kNMuons = 30;
constexpr double kPeakPerCycle = 8;

// Multiply-adds of the convolution sums for one build.
double
MultiplyAdds(const std::vector<bench::Node>& nodes)
{
  double total = 0;
  for (const bench::Node& node : nodes)
    for (std::size_t m = 1; m < kNMuons; ++m)
      total += double(m) * node.fH.size() * node.fH.size();
  return total;
}

const std::vector<bench::Node>&
Nodes()
{
  static const std::vector<bench::Node> nodes = bench::ExampleNodes();
  return nodes;
}

double
ThreadSeconds()
{
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Cycles per second of this thread's core: 100 dependent additions per
// loop pass, timed on the thread's own clock so that time spent descheduled
// does not count. The best of a few tries.
double
MeasureClock()
{
  double best = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    unsigned long x = 0;
    constexpr long kPasses = 2000000;
    const double start = ThreadSeconds();
    for (long i = 0; i < kPasses; ++i)
      asm volatile(".rept 100\n\taddq $1, %0\n\t.endr" : "+r"(x));
    best = std::max(best, kPasses * 100 / (ThreadSeconds() - start));
  }
  return best;
}

void
Clock(benchmark::State& state)
{
  double hz = 0;
  for (auto _ : state)
    hz = MeasureClock();
  state.counters["Hz"] = hz;
  state.counters["peak_MAC/s"] = kPeakPerCycle * hz;
}
BENCHMARK(Clock)->Iterations(1)->Unit(benchmark::kMillisecond);

typedef double Vector4 __attribute__((vector_size(32)));

// Twelve independent AVX2 chains, each a multiply then an add per step
// (x ← x·a + b, which stays near 1): as many multiply-adds per cycle as the
// pipes give once twelve chains cover their latency.
__attribute__((target("avx2"), noinline)) double
RegisterMultiplyAdds(const long steps)
{
  Vector4 x[12];
  for (int k = 0; k < 12; ++k)
    x[k] = Vector4{1. + k, 2. + k, 3. + k, 4. + k} * 1e-3 + 1;
  const Vector4 a = {1 - 1e-9, 1 - 2e-9, 1 - 3e-9, 1 - 4e-9};
  const Vector4 b = {1e-9, 2e-9, 3e-9, 4e-9};
  for (long i = 0; i < steps; ++i) {
#pragma GCC unroll 12
    for (int k = 0; k < 12; ++k)
      x[k] = x[k] * a + b;
  }
  // A side effect, so that the calls are not merged as those of a pure
  // function.
  asm volatile("" ::: "memory");
  double total = 0;
  for (const Vector4& v : x)
    total += v[0] + v[1] + v[2] + v[3];
  return total;
}

void
RegisterPeak(benchmark::State& state)
{
  if (!__builtin_cpu_supports("avx2")) {
    state.SkipWithError("no AVX2");
    return;
  }
  constexpr long kSteps = 20000000;
  for (auto _ : state)
    benchmark::DoNotOptimize(RegisterMultiplyAdds(kSteps));
  state.counters["MAC/s"] = benchmark::Counter(12. * 4 * kSteps, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(RegisterPeak)->Unit(benchmark::kMillisecond)->UseRealTime();

void
PlainTripleLoop(benchmark::State& state)
{
  const std::vector<bench::Node>& nodes = Nodes();
  const double ds = nodes.back().fDS;
  for (auto _ : state)
    for (const bench::Node& node : nodes) {
      double mean = 0, sigma = 0;
      auto levels = bench::PlainLevels(node.fH, ds, kNMuons, mean, sigma);
      benchmark::DoNotOptimize(levels.data());
    }
  state.counters["MAC/s"] = benchmark::Counter(MultiplyAdds(nodes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlainTripleLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The densities of m = 1 … NMuons muons of every node, m·n of them each
// (the last one 0), as the kernel's inputs.
const std::vector<std::vector<std::vector<double>>>&
Densities()
{
  static const std::vector<std::vector<std::vector<double>>> densities = [] {
    std::vector<std::vector<std::vector<double>>> all;
    for (const bench::Node& node : Nodes()) {
      const std::size_t n = node.fH.size();
      std::vector<std::vector<double>> levels(kNMuons);
      levels[0] = node.fH;
      TabularTankResponseNS::Convolver convolver(EConvolutionKernel::eBaseline);
      for (std::size_t m = 1; m < kNMuons; ++m) {
        levels[m].assign((m + 1) * n, 0.);
        convolver.Convolve(levels[m - 1].data(), m * n, node.fH.data(), n, levels[m].data());
      }
      all.push_back(std::move(levels));
    }
    return all;
  }();
  return densities;
}

void
Kernel(benchmark::State& state)
{
  const auto kernel = static_cast<EConvolutionKernel>(state.range(0));
  if (!TabularTankResponseNS::IsSupported(kernel)) {
    state.SkipWithError("not supported by this CPU");
    return;
  }
  TabularTankResponseNS::Convolver convolver(kernel);
  const auto& densities = Densities();
  std::vector<double> out(kNMuons * 1024);
  for (auto _ : state)
    for (std::size_t e = 0; e < densities.size(); ++e) {
      const std::vector<double>& h = Nodes()[e].fH;
      for (std::size_t m = 1; m < kNMuons; ++m) {
        out.resize((m + 1) * h.size());
        convolver.Convolve(densities[e][m - 1].data(), m * h.size(), h.data(), h.size(), out.data());
        benchmark::DoNotOptimize(out.data());
      }
    }
  state.SetLabel(TabularTankResponseNS::KernelName(kernel));
  state.counters["MAC/s"] = benchmark::Counter(MultiplyAdds(Nodes()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Kernel)
    ->Arg(static_cast<int>(EConvolutionKernel::eBaseline))
    ->Arg(static_cast<int>(EConvolutionKernel::eAVX2))
    ->Arg(static_cast<int>(EConvolutionKernel::eAVX512))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void
Build(benchmark::State& state)
{
  const int threads = static_cast<int>(state.range(0));
  const utl::Branch configuration = bench::ExampleConfiguration();
  const int saved = omp_get_max_threads();
  // 0: the default team.
  if (threads > 0)
    omp_set_num_threads(threads);
  for (auto _ : state) {
    auto model = bench::BuildQuietly(configuration);
    benchmark::DoNotOptimize(model.get());
  }
  omp_set_num_threads(saved);
  state.SetLabel(TabularTankResponseNS::KernelName(TabularTankResponseNS::DefaultKernel()));
  state.counters["threads"] = threads > 0 ? threads : saved;
  state.counters["MAC/s"] = benchmark::Counter(MultiplyAdds(Nodes()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Build)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(omp_get_num_procs() - 1)
    ->Arg(omp_get_num_procs())
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1);

struct Checks {
  std::size_t fBaseline = 0;
  std::size_t fPeak = 0;
  double fTableBytes = 0;
  std::size_t fMismatches = 0;
};

// Memory of one build on all cores, measured before anything else has
// grown the heap, and the comparison with the plain loop.
Checks
MemoryAndIdentity()
{
  const std::vector<bench::Node>& nodes = Nodes();
  const std::size_t baseline = bench::ResidentBytes();
  bench::ResetPeakResident();
  auto model = bench::BuildQuietly(bench::ExampleConfiguration());
  const std::size_t peak = bench::PeakResidentBytes();
  const auto& cdf = Access::Cdf(*model);
  double tableBytes = 2. * Access::NX(*model) * Access::NY(*model) * sizeof(double);
  for (auto v = cdf.data(); v != cdf.data() + cdf.num_elements(); ++v)
    tableBytes += v->size() * sizeof(double);

  std::size_t mismatches = 0;
  const double ds = nodes.back().fDS;
  for (std::size_t e = 0; e < nodes.size(); ++e) {
    const std::size_t ix = e / Access::NY(*model), iy = e % Access::NY(*model);
    double mean = 0, sigma = 0;
    const auto plain = bench::PlainLevels(nodes[e].fH, ds, kNMuons, mean, sigma);
    mismatches += mean != Access::Mean(*model)[ix][iy] || sigma != Access::Sigma(*model)[ix][iy];
    for (std::size_t m = 0; m < kNMuons; ++m) {
      const std::vector<double>& ours = cdf[ix][iy][m];
      mismatches += ours.size() != plain[m].size() ||
                    std::memcmp(ours.data(), plain[m].data(), ours.size() * sizeof(double)) != 0;
    }
  }
  return {baseline, peak, tableBytes, mismatches};
}

// Seconds of the part that does not run in parallel: reading the data file,
// checking the grid, sizing the tables (a build with NMuons = 1).
double
SerialSeconds()
{
  const utl::Branch example = bench::ExampleConfiguration();
  std::string dataFile;
  example.GetChild("DataFile").GetData(dataFile);
  const utl::Branch oneMuon = utl::Reader::FromString("<TabularTankResponse><NMuons>1</NMuons><DataFile>" +
                                                      example.GetChild("DataFile").ResolvePath(dataFile) +
                                                      "</DataFile><PDFSmoothing>1</PDFSmoothing></TabularTankResponse>")
                                  .GetTopBranch();
  double serial = 1e9;
  for (int k = 0; k < 5; ++k) {
    const auto start = std::chrono::steady_clock::now();
    bench::BuildQuietly(oneMuon);
    serial = std::min(serial, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return serial;
}

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const Checks checks = MemoryAndIdentity();
  std::printf("tables equal to the plain loop's bit for bit: %s (%zu differing levels or moments)\n",
              checks.fMismatches ? "NO" : "yes", checks.fMismatches);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double multiplyAdds = MultiplyAdds(Nodes());
  double peak = 0;
  reporter.Compare({{"", "Clock/iterations:1", "Clock/iterations:1"}},
                   [&](const std::string&, const auto& clock, const auto&) { peak = clock.counters.at("peak_MAC/s"); });
  std::printf("\nTabular tables, %zu nodes, NMuons = %zu: %.3g multiply-adds per build\n", Nodes().size(), kNMuons,
              multiplyAdds);
  if (peak > 0)
    std::printf("  peak: %.3g multiply-adds per second and core (%.0f per cycle at the measured %.2f GHz)\n", peak,
                kPeakPerCycle, peak / kPeakPerCycle / 1e9);
  const auto rate = [&](const auto& run) { return run.counters.at("MAC/s").value; };
  reporter.Compare({{"", "RegisterPeak/real_time", "RegisterPeak/real_time"}}, [&](const std::string&, const auto& run,
                                                                                   const auto&) {
    std::printf("  reached by AVX2 multiplies and adds on registers alone: %.3g per second (%.0f %%)\n", rate(run),
                100 * rate(run) / peak);
  });
  reporter.Compare({{"ours, 1 thread", "Build/1/min_time:1.000/real_time", "PlainTripleLoop/iterations:1/real_time"}},
                   [&](const std::string& label, const auto& ours, const auto& plain) {
                     std::printf("  %s: %.2f GMAC/s, %.1f %% of one core's peak, %.1fx the plain loop (%.2f GMAC/s)\n",
                                 label.c_str(), rate(ours) / 1e9, 100 * rate(ours) / peak, rate(ours) / rate(plain),
                                 rate(plain) / 1e9);
                   });
  for (const char* kernel : {"0", "1", "2"})
    reporter.Compare(
        {{"", std::string("Kernel/") + kernel + "/real_time", std::string("Kernel/") + kernel + "/real_time"}},
        [&](const std::string&, const auto& run, const auto&) {
          std::printf("  kernel %-8s alone: %.2f GMAC/s, %.1f %% of one core's peak\n", run.report_label.c_str(),
                      rate(run) / 1e9, 100 * rate(run) / peak);
        });
  for (const int threads : {1, 2, 4, 8, omp_get_num_procs() - 1, omp_get_num_procs(), 0}) {
    const std::string name = "Build/" + std::to_string(threads) + "/min_time:1.000/real_time";
    reporter.Compare({{"", name, "Build/1/min_time:1.000/real_time"}},
                     [&](const std::string&, const auto& run, const auto& one) {
                       std::printf("  %2d threads%s: %8.1f ms, %.2f GMAC/s, speed-up %.2f\n",
                                   threads > 0 ? threads : omp_get_max_threads(), threads > 0 ? "" : " (default)",
                                   run.GetAdjustedRealTime(), rate(run) / 1e9, rate(run) / rate(one));
                     });
  }
  std::printf("  of which serial (reading the data file, NMuons = 1 build): %.3f s\n", SerialSeconds());
  std::printf("  peak resident memory of one build: %.1f MB above the %.1f MB before it, tables %.1f MB: %.3f x\n",
              (checks.fPeak - checks.fBaseline) / 1e6, checks.fBaseline / 1e6, checks.fTableBytes / 1e6,
              (checks.fPeak - checks.fBaseline) / checks.fTableBytes);
  benchmark::Shutdown();
  return checks.fMismatches ? 1 : 0;
}
