// The Skelmar table: its Mean and StDev for 1 to 9 muons, answered from the
// moments computed once at load, beside the literal per-call computation
// (a full Simpson moment over every bin of both neighbouring angles); the
// load time of a 15-angle file of 1000-bin histograms; and the eight
// truncated convolutions of one angle, the plain double loop beside the
// table's loading (which also reads, normalises and fits).
//
//   SkelmarTankResponseBench [--benchmark_filter=...]
//
// The last lines printed are the ratios literal / ours.

#include <InclinedShowers/TankResponse/Skelmar/SkelmarTable.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>
#include <reference/InclinedShowers/TankResponse/Skelmar/PlainConvolution.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();
constexpr int kBins = 1000;

// Single-muon histograms of 1000 bins on [0, 40) VEM: a Landau-like peak
// near the mean track length with a low tail, filled as weights.
std::string
WriteBenchmarkFile()
{
  const std::string path = "/tmp/skelmar-bench-" + std::to_string(getpid()) + ".root";
  rootio::Writer writer(path, 1);
  for (int degrees = 60; degrees <= 88; degrees += 2) {
    const double peak = 1.2 + 0.9 * (degrees - 60) / 28.;
    rootio::Hist1D histogram("p" + std::to_string(degrees) + "_1", "bench", kBins, 0, 40);
    for (int i = 1; i <= kBins; ++i) {
      const double x = histogram.GetBinCenter(i);
      const double z = (x - peak) / (0.12 * peak);
      const double content = 1e4 * std::exp(-0.5 * (z + std::exp(-z))) + (x < peak ? 20 * x : 0);
      if (content > 1e-6)
        histogram.Fill(x, content);
    }
    writer.Write(histogram);
  }
  writer.Close();
  return path;
}

const std::string&
BenchmarkFile()
{
  static const std::string path = WriteBenchmarkFile();
  return path;
}

const SkelmarTankResponseNS::SkelmarTable&
Table()
{
  static const SkelmarTankResponseNS::SkelmarTable table = [] {
    std::ostringstream quiet;
    std::streambuf* const old = std::cout.rdbuf(quiet.rdbuf());
    SkelmarTankResponseNS::SkelmarTable loaded(BenchmarkFile());
    std::cout.rdbuf(old);
    return loaded;
  }();
  return table;
}

// The zenith lookup and moments computed per call, as the table's answers
// are defined.
double
LiteralMoment(const SkelmarTankResponseNS::SkelmarTable& table, const double theta, const int nmu, const int order)
{
  const SkelmarTankResponseNS::SkelmarTable::InternalTable& items = table.GetTable();
  const auto at = [&](const SkelmarTankResponseNS::SkelmarTable::TableItem& item) {
    return item.GetTPF(nmu).Moment(order, -kHuge, kHuge);
  };
  if (theta <= items.front().theta)
    return at(items.front());
  if (theta >= items.back().theta)
    return at(items.back());
  std::size_t upper = 1;
  while (!(items[upper].theta > theta))
    ++upper;
  const double t = (theta - items[upper - 1].theta) / (items[upper].theta - items[upper - 1].theta);
  const double a = at(items[upper - 1]);
  return a + t * (at(items[upper]) - a);
}

template <class MomentSource>
void
MeanAndStDev(benchmark::State& state, MomentSource moment)
{
  const SkelmarTankResponseNS::SkelmarTable& table = Table();
  double theta = 61.3 * utl::degree;
  for (auto _ : state) {
    for (int n = 1; n <= 9; ++n) {
      const double mean = moment(table, theta, n, 1);
      const double stDev = std::sqrt(moment(table, theta, n, 2) - mean * mean);
      benchmark::DoNotOptimize(mean);
      benchmark::DoNotOptimize(stDev);
    }
    theta = theta < 87 * utl::degree ? theta + 0.01 : 61.3 * utl::degree;
  }
  state.counters["calls/s"] = benchmark::Counter(18. * state.iterations(), benchmark::Counter::kIsRate);
}

void
BM_MeanStDevLiteral(benchmark::State& state)
{
  MeanAndStDev(state, LiteralMoment);
}

void
BM_MeanStDevPrecomputed(benchmark::State& state)
{
  MeanAndStDev(state, [](const SkelmarTankResponseNS::SkelmarTable& table, const double theta, const int n,
                         const int order) { return table.Moment(theta, n, order); });
}

void
BM_Load15x1000Bins(benchmark::State& state)
{
  const std::string& path = BenchmarkFile();
  for (auto _ : state) {
    std::ostringstream quiet;
    std::streambuf* const old = std::cout.rdbuf(quiet.rdbuf());
    SkelmarTankResponseNS::SkelmarTable table(path);
    std::cout.rdbuf(old);
    benchmark::DoNotOptimize(table.GetTable().data());
  }
}

// The eight truncated convolutions of one 1000-bin angle as the plain
// double loop c[i] = Σ_{j ≤ i} r[j]·h[i−j] (tests/reference/InclinedShowers/
// TankResponse/Skelmar/PlainConvolution.h), for comparison with a fifteenth
// of BM_Load15x1000Bins.
void
BM_PlainConvolutionsOneAngle(benchmark::State& state)
{
  const tls::TabulatedPDF& single = Table().GetTable().front().GetTPF(1);
  std::vector<double> h(single.Size());
  for (unsigned int i = 0; i < single.Size(); ++i)
    h[i] = single.GetY(i);
  std::vector<double> r(h.size());
  std::vector<double> c(h.size());
  for (auto _ : state) {
    r = h;
    for (int k = 1; k < 9; ++k) {
      plain::TruncatedConvolution(r, h, c);
      r.swap(c);
    }
    benchmark::DoNotOptimize(r.data());
  }
}

BENCHMARK(BM_MeanStDevLiteral);
BENCHMARK(BM_MeanStDevPrecomputed);
BENCHMARK(BM_Load15x1000Bins)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainConvolutionsOneAngle)->Unit(benchmark::kMillisecond);

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedUps({{"mean and width vs literal", "BM_MeanStDevPrecomputed", "BM_MeanStDevLiteral"}});
  // The plain convolutions of one angle against the whole load of 15 angles,
  // per angle.
  reporter.Compare({{"", "BM_Load15x1000Bins", "BM_PlainConvolutionsOneAngle"}},
                   [](const std::string&, const auto& load, const auto& plain) {
                     const int angles = 15;
                     std::printf("%s / (%s / %d) = %.1f\n", plain.benchmark_name().c_str(),
                                 load.benchmark_name().c_str(), angles,
                                 plain.GetAdjustedRealTime() / (load.GetAdjustedRealTime() / angles));
                   });
  std::remove(BenchmarkFile().c_str());
  benchmark::Shutdown();
  return 0;
}
