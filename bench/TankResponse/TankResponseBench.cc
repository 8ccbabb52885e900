// SPDX-License-Identifier: BSD-3-Clause
// Photoelectron sampling of the tabulated tank simulator, per particle type:
// TankResponse::GetPe (bisection over grid nodes and long CDFs, precomputed
// node track variables, a fast log10/pow where a margin proves the rounded
// sample unchanged) next to the straightforward code a competent user would
// write (tests/reference/TankResponse/PlainSampler.h: linear scans of the
// nodes and of the records' CDF points, the C library's log10, pow and
// round, the track variable's sine and cosine computed per call; no
// deliberately slow step). Runs on the committed example tables (about ten high
// points per record) and on dense tables (300 high points per record, as
// large Geant4 runs give them). Checks first that both give identical
// results on every request, then prints samples per second and the ratio.

#include <reference/TankResponse/PlainSampler.h>

#include <TankResponse/TankResponse.h>
#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TabulatedTankSimulatorNS::TankResponse;

// Times the tank simulator's photoelectron sampling and its grid lookup against plain versions fed
// the same points. Simulator and Points build their tables and points on first use and keep them
// for the whole run, so the equality check and the timed loops share one set of inputs. main runs
// that check, then the registered benchmarks, and pairs their results by name. A mismatch still
// lets the timings print but makes the exit status 1.
struct Point {
  double ke, theta, f;
};

// These values are also the second benchmark argument and the index into kTables, so the three
// must stay in step.
enum EData { eExample = 0, eDense = 1 };
const char* const kParticles[] = {"muon", "electron", "gamma"};
const char* const kTables[] = {"example", "dense"};

// Dense tables written straight in the table-file format.
std::string
WriteDenseTables()
{
  // mkdtemp overwrites the X's in place, so the string must be writable and then holds the real
  // folder name.
  std::string folder = (fs::temp_directory_path() / "tanksim-bench-XXXXXX").string();
  if (!mkdtemp(folder.data()))
    throw std::runtime_error("cannot make a temporary folder");
  fs::create_directories(fs::path(folder) / "cdffiles-2010");
  for (int itype = 0; itype < 3; ++itype) {
    const plain::Axes axes = plain::AxesOf(itype);
    const fs::path path = fs::path(folder) / "cdffiles-2010" / (std::string(kParticles[itype]) + ".dat");
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
      throw std::runtime_error("cannot write " + path.string());
    for (int j = 0; j < axes.ny; ++j)
      for (int i = 0; i < axes.nx; ++i)
        for (int decay = 0; decay < (itype == 0 ? 2 : 1); ++decay) {
          // The factor pi/200 reads theta as gradians, 100 being a right angle. At theta 0 the
          // scale is 30 for lke 0 and about 60 for lke 1.
          const double scale = 30 * std::pow(10.0, 0.3 * axes.lke[j]) / std::cos(axes.theta[i] * M_PI / 200);
          const int n = decay ? 2000 : 20000;
          // Halves at the second energy: 0.5 for j = 0, 0.25 for j = 1, so n * pCut gives 10000,
          // then 5000 for n = 20000.
          const double pCut = 0.5 / (1 + j);
          // The closing 10 and 310 match the ten low points and the 310 points in total written
          // below; change them together with the loops.
          std::fprintf(file, "%d %d %e %4.2lf %e %e %e %d %d %e %d %d \n", itype, decay, axes.lke[j], axes.theta[i],
                       10 + scale, scale, 10 + 0.7 * scale, n, static_cast<int>(n * pCut), pCut, 10, 310);
          // The low points climb 0.4, 0.64, 0.784 and so on; the last is set to exactly 1 to close
          // the distribution.
          for (int c = 0; c < 10; ++c)
            std::fprintf(file, "%d %e\n", c, c < 9 ? 1 - std::pow(0.6, c + 1) : 1.0);
          int count = 9;
          for (int k = 1; k <= 300; ++k) {
            // Quantiles of an exponential, pushed up where needed so that counts strictly
            // increase: with scale 30, k = 1 and k = 2 both round down to 10 and become 10 and 11.
            // Dividing by 301 keeps the logarithm finite at k = 300.
            count = std::max(count + 1, 10 + static_cast<int>(-scale * std::log(1 - k / 301.0)));
            std::fprintf(file, "%d %e\n", count, k / 300.0);
          }
        }
    std::fclose(file);
  }
  return folder;
}

struct Data {
  TankResponse fExample{false, ORVANE_EXAMPLE_DATA};
  // Must stay declared before fDense: members are initialised in declaration order, and fDense is
  // constructed from this path.
  std::string fDenseFolder = WriteDenseTables();
  TankResponse fDense{false, fDenseFolder};
  ~Data()
  {
    // The error-code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    fs::remove_all(fDenseFolder, ignored);
  }
};

const TankResponse&
Simulator(const int data)
{
  // The first call builds both table sets, whichever one is asked for.
  static const Data tables;
  return data == eDense ? tables.fDense : tables.fExample;
}

// Particles as they enter tanks: energies log-uniform over the particle's
// grid, zenith up to 88 deg, one uniform number each.
const std::vector<Point>&
Points(const int itype)
{
  // A map keeps references to its elements valid when others are added, so callers may hold on to
  // the returned vector.
  static std::map<int, std::vector<Point>> cache;
  std::vector<Point>& points = cache[itype];
  if (points.empty()) {
    const plain::Axes axes = plain::AxesOf(itype);
    // A fixed seed per particle gives the same points in every run.
    std::mt19937_64 engine(42 + itype);
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 4096; ++k) {
      const double lke = axes.lke[0] + (axes.lke[axes.ny - 1] - axes.lke[0]) * u(engine);
      // The braces evaluate left to right, so the angle takes the next draw and f the one after. f
      // stays just inside 0 and 1, off both ends.
      points.push_back({std::pow(10.0, lke), 88 * M_PI / 180 * u(engine), 1e-12 + (1 - 2e-12) * u(engine)});
    }
  }
  return points;
}

template <bool kPlain>
void
Sample(benchmark::State& state)
{
  const int itype = static_cast<int>(state.range(0));
  const TankResponse& simulator = Simulator(static_cast<int>(state.range(1)));
  const std::vector<Point>& points = Points(itype);
  std::size_t k = 0;
  for (auto _ : state) {
    // The mask wraps the index, 4096 going back to 0. It works only because Points makes 4096
    // entries, a power of two.
    const Point& p = points[k++ & 4095];
    bool decayed = false, outside = false;
    const double pe = kPlain ? plain::GetPe(simulator, p.ke, p.theta, itype, p.f, decayed, outside)
                             : simulator.GetPe(p.ke, p.theta, itype, p.f, decayed, outside);
    benchmark::DoNotOptimize(pe);
  }
  state.SetItemsProcessed(state.iterations());
}

template <bool kPlain>
void
Lookup(benchmark::State& state)
{
  const int itype = static_cast<int>(state.range(0));
  const TankResponse& simulator = Simulator(eExample);
  const std::vector<Point>& points = Points(itype);
  std::size_t k = 0;
  for (auto _ : state) {
    const Point& p = points[k++ & 4095];
    int bins[4];
    bool flag = false;
    // The logarithm is inside the timed loop for both variants, so it adds the same cost to each
    // and pulls their ratio towards 1.
    const double lke = std::log10(p.ke);
    const int nearest =
        kPlain ? plain::GetBin(lke, p.theta, itype, bins, flag) : simulator.GetBin(lke, p.theta, itype, bins, flag);
    benchmark::DoNotOptimize(nearest);
    benchmark::DoNotOptimize(bins);
  }
  state.SetItemsProcessed(state.iterations());
}

// Arguments: particle code, tables (0 example, 1 dense).
BENCHMARK_TEMPLATE(Sample, false)->Name("GetPe")->ArgsProduct({{0, 1, 2}, {0, 1}});
// Registers six runs, named like PlainGetPe/2/1 for gamma on the dense tables; main rebuilds these
// names to find the pairs.
BENCHMARK_TEMPLATE(Sample, true)->Name("PlainGetPe")->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK_TEMPLATE(Lookup, false)->Name("GetBin")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK_TEMPLATE(Lookup, true)->Name("PlainGetBin")->Arg(0)->Arg(1)->Arg(2);

bool
Identical()
{
  bool same = true;
  for (const int data : {eExample, eDense})
    for (int itype = 0; itype < 3; ++itype)
      for (const Point& p : Points(itype))
        for (const double f : {p.f, -100.0}) {
          bool d1 = false, o1 = false, d2 = false, o2 = false;
          const double a = Simulator(data).GetPe(p.ke, p.theta, itype, f, d1, o1);
          const double b = plain::GetPe(Simulator(data), p.ke, p.theta, itype, f, d2, o2);
          // Exact equality on purpose: a difference in the last bit, or a NaN, counts as a
          // mismatch.
          same = same && a == b && d1 == d2 && o1 == o2;
        }
  return same;
}

}  // namespace

int
main(int argc, char** argv)
{
  Simulator(eExample);
  const bool same = Identical();
  // The product is 2 table sets, 3 particles, 2 values of f and 4096 points: 49152 requests.
  std::printf("GetPe and the plain scans give identical results on all %d requests: %s\n", 2 * 3 * 2 * 4096,
              same ? "yes" : "NO");
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::vector<bench::RatioReporter::Comparison> comparisons;
  for (const int data : {eExample, eDense})
    for (int itype = 0; itype < 3; ++itype) {
      // Must spell the arguments as the benchmark library does, particle first, or the reporter
      // finds no run and leaves the comparison out.
      const std::string arg = "/" + std::to_string(itype) + "/" + std::to_string(data);
      comparisons.push_back({std::string("GetPe ") + kParticles[itype] + ", " + kTables[data] + " tables",
                             "GetPe" + arg, "PlainGetPe" + arg});
    }
  for (int itype = 0; itype < 3; ++itype) {
    const std::string arg = "/" + std::to_string(itype);
    comparisons.push_back({std::string("GetBin ") + kParticles[itype], "GetBin" + arg, "PlainGetBin" + arg});
  }
  reporter.PrintSpeedUps(comparisons);
  benchmark::Shutdown();
  return same ? 0 : 1;
}
