// Time and memory of building the tabular model's tables from the example
// data (15 zeniths × 8 distances, NMuons = 30, 200-bin histograms): the
// plain triple loop as the algorithm states it (one thread), ours on one
// thread, and ours on 1 … all cores, with the achieved multiply-adds per
// second against the machine's peak. A closing summary gives the ratios,
// the peak resident memory of one build against the tables' bytes, and
// whether ours and the plain loop agree bit for bit.

#include <BenchmarkSupport.h>

#include <utl/Reader.h>

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

using bench::Access;

constexpr std::size_t kNMuons = 30;

// Seconds per iteration of each benchmark, for the summary.
std::map<std::string, double>&
Seconds()
{
  static std::map<std::string, double> seconds;
  return seconds;
}

// Multiply-adds of the convolution sums for one build: level m of a node of
// n bins has m·n² products.
double
MultiplyAdds(const std::vector<bench::Node>& nodes)
{
  double total = 0;
  for (const bench::Node& node : nodes)
    for (std::size_t m = 1; m < kNMuons; ++m)
      total += double(m) * node.fH.size() * node.fH.size();
  return total;
}

template <typename Work>
void
Measure(benchmark::State& state, const std::string& name, const double multiplyAdds, Work&& work)
{
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Seconds()[name] = total / state.iterations();
  state.counters["MAC/s"] = benchmark::Counter(multiplyAdds, benchmark::Counter::kIsIterationInvariantRate);
}

void
BM_PlainTripleLoop(benchmark::State& state)
{
  const std::vector<bench::Node> nodes = bench::ExampleNodes();
  const double ds = nodes.back().fDS;
  Measure(state, "plain", MultiplyAdds(nodes), [&] {
    for (const bench::Node& node : nodes) {
      double mean = 0, sigma = 0;
      auto levels = bench::PlainLevels(node.fH, ds, kNMuons, mean, sigma);
      benchmark::DoNotOptimize(levels.data());
    }
  });
}
BENCHMARK(BM_PlainTripleLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void
BM_Ours(benchmark::State& state)
{
  const int threads = static_cast<int>(state.range(0));
  const utl::Branch configuration = bench::ExampleConfiguration();
  const std::vector<bench::Node> nodes = bench::ExampleNodes();
  const int saved = omp_get_max_threads();
  omp_set_num_threads(threads);
  Measure(state, "ours " + std::to_string(threads), MultiplyAdds(nodes), [&] {
    auto model = bench::BuildQuietly(configuration);
    benchmark::DoNotOptimize(model.get());
  });
  omp_set_num_threads(saved);
  state.counters["threads"] = threads;
}
BENCHMARK(BM_Ours)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(omp_get_num_procs())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1);

// The peak of double multiply-adds: 8 per cycle and core (two 4-wide FMA
// pipes, or two multiply and two add pipes) with AVX2, 4 with SSE2 only.
double
PeakMultiplyAddsPerCore()
{
  std::ifstream cpuinfo("/proc/cpuinfo");
  double mhz = 0;
  for (std::string line; std::getline(cpuinfo, line);)
    if (line.rfind("cpu MHz", 0) == 0) {
      std::istringstream(line.substr(line.find(':') + 1)) >> mhz;
      break;
    }
  return mhz * 1e6 * (__builtin_cpu_supports("avx2") ? 8 : 4);
}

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
  const std::vector<bench::Node> nodes = bench::ExampleNodes();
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

void
Summary(const Checks& checks)
{
  const std::vector<bench::Node> nodes = bench::ExampleNodes();
  const double multiplyAdds = MultiplyAdds(nodes);
  const double peakCore = PeakMultiplyAddsPerCore();
  const int cores = omp_get_num_procs();
  std::printf("\nTabular tables, %zu nodes, NMuons = %zu: %.3g multiply-adds per build\n", nodes.size(), kNMuons,
              multiplyAdds);
  const double plain = Seconds()["plain"];
  const double one = Seconds()["ours 1"];
  const double all = Seconds()["ours " + std::to_string(cores)];
  if (plain > 0 && one > 0 && all > 0) {
    std::printf("  plain triple loop, 1 thread: %8.3f s  %6.2f GMAC/s (%4.1f %% of one core's peak)\n", plain,
                multiplyAdds / plain / 1e9, 100 * multiplyAdds / plain / peakCore);
    std::printf("  ours, 1 thread:              %8.3f s  %6.2f GMAC/s (%4.1f %% of one core's peak), %.1fx faster\n",
                one, multiplyAdds / one / 1e9, 100 * multiplyAdds / one / peakCore, plain / one);
    std::printf(
        "  ours, %2d threads:            %8.3f s  %6.2f GMAC/s (%4.1f %% of %d cores' peak), %.1fx the one-thread "
        "speed\n",
        cores, all, multiplyAdds / all / 1e9, 100 * multiplyAdds / all / (peakCore * cores), cores, one / all);
    for (const auto& [name, seconds] : Seconds())
      if (name.rfind("ours ", 0) == 0)
        std::printf("    %-10s %8.3f s, speed-up %.2f\n", name.c_str(), seconds, one / seconds);
  }
  // The part that does not run in parallel: reading the data file, checking
  // the grid, sizing the tables (a build with NMuons = 1).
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
  std::printf("  of which serial (reading the data file, NMuons = 1 build): %.3f s\n", serial);
  std::printf("  peak multiply-adds assumed: %.3g per second and core (8 per cycle with AVX2)\n", peakCore);
  std::printf("  peak resident memory of one build: %.1f MB above the %.1f MB before it, tables %.1f MB: %.3f x\n",
              (checks.fPeak - checks.fBaseline) / 1e6, checks.fBaseline / 1e6, checks.fTableBytes / 1e6,
              (checks.fPeak - checks.fBaseline) / checks.fTableBytes);
  std::printf("  tables equal to the plain loop's bit for bit: %s (%zu differing levels or moments)\n",
              checks.fMismatches ? "NO" : "yes", checks.fMismatches);
}

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  const Checks checks = MemoryAndIdentity();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary(checks);
  return 0;
}
