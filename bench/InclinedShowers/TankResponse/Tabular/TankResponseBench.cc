// SPDX-License-Identifier: BSD-3-Clause
// Calls per second of the tabular model's CDF, PDF and Poisson-folded PDF on
// the example tables, next to a plain evaluation: the same formulas read
// straight from the tables, every step recomputed per call: the
// straightforward code a competent user would write from the description.

#include "BenchmarkSupport.h"

#include <InclinedShowers/TankResponse/Tabular/AxisPlacement.h>

#include <utl/MathFunctions.h>
#include <utl/Units.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

using bench::Access;
using TabularTankResponseNS::TankResponse;
using TabularTankResponseNS::Trafo;

struct Query {
  double fSignal, fTheta, fR;
  unsigned long fMuons;
};

const TankResponse&
Model()
{
  static const Access::Pointer model = bench::BuildQuietly(bench::ExampleConfiguration());
  return *model;
}

// Points over the whole grid, muon counts 1 … 30, signals around the mean.
const std::vector<Query>&
Queries()
{
  static const std::vector<Query> queries = [] {
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(0, 1);
    // More points than the caches hold, so that no benchmark inherits a warm
    // cache from the one before.
    std::vector<Query> list(1 << 17);
    for (Query& q : list) {
      q.fTheta = (60 + 28 * unit(random)) * utl::degree;
      q.fR = std::pow(10., 2 + 1.4 * unit(random));
      q.fMuons = 1 + static_cast<unsigned long>(30 * unit(random)) % 30;
      q.fSignal = q.fMuons * (0.5 + 2.5 * unit(random));
    }
    return list;
  }();
  return queries;
}

// The CDF from the tables with every step recomputed per call: the four
// corner nodes' mean and sigma interpolated, each corner's table read at the
// same standardised signal, the four weighted; points are placed on the grid
// axes as the model places them (AxisPlacement.h).
double
PlainCDF(const TankResponse& t, const double signal, const double theta, const double r, const unsigned long n)
{
  std::size_t ix, iy;
  double zx, zy;
  Trafo(ix, zx, theta, Access::NX(t), Access::X(t), Access::DX(t));
  Trafo(iy, zy, std::log10(r), Access::NY(t), Access::Y(t), Access::DY(t));
  const std::size_t ix1 = std::min(ix + 1, Access::NX(t) - 1), iy1 = std::min(iy + 1, Access::NY(t) - 1);
  const double w[4] = {(1 - zx) * (1 - zy), (1 - zx) * zy, zx * (1 - zy), zx * zy};
  const std::size_t cx[4] = {ix, ix, ix1, ix1}, cy[4] = {iy, iy1, iy, iy1};
  double mean = 0, sigma = 0;
  for (int c = 0; c < 4; ++c) {
    mean += w[c] * Access::Mean(t)[cx[c]][cy[c]];
    sigma += w[c] * Access::Sigma(t)[cx[c]][cy[c]];
  }
  mean *= n;
  sigma *= std::sqrt(double(n));
  const double z = (signal - mean) / sigma;
  const double ds = Access::DS(t);
  double result = 0;
  for (int c = 0; c < 4; ++c) {
    const std::vector<double>& v = Access::Cdf(t)[cx[c]][cy[c]][n - 1];
    const double m = n * Access::Mean(t)[cx[c]][cy[c]];
    const double s = std::sqrt(double(n)) * Access::Sigma(t)[cx[c]][cy[c]];
    const double x = m + z * s;
    double p = 0;
    if (x <= 0)
      p = 0;
    else if (x >= (v.size() - 2) * ds)
      p = utl::NormalCDF(x, m, s);
    else {
      const double k = std::floor(x / ds);
      const double f = x / ds - k;
      p = (1 - f) * v[std::size_t(k)] + f * v[std::size_t(k) + 1];
    }
    result += w[c] * p;
  }
  return result;
}

double
PlainPDF(const TankResponse& t, const double signal, const double theta, const double r, const unsigned long n)
{
  const double h = Access::DS(t) * Access::Smooth(t);
  const double lo = std::max(signal - h, 0.), hi = signal + h;
  return (PlainCDF(t, hi, theta, r, n) - PlainCDF(t, lo, theta, r, n)) / (hi - lo);
}

std::map<std::string, double>&
Rates()
{
  static std::map<std::string, double> rates;
  return rates;
}

template <typename Call>
void
Run(benchmark::State& state, const std::string& name, Call&& call)
{
  const TankResponse& model = Model();
  const std::vector<Query>& queries = Queries();
  std::size_t i = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const Query& q = queries[i++ % queries.size()];
    benchmark::DoNotOptimize(call(model, q));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations());
  Rates()[name] = state.iterations() / seconds;
}

void
BM_CDF(benchmark::State& state)
{
  Run(state, "CDF", [](const TankResponse& t, const Query& q) { return t.CDF(q.fSignal, q.fTheta, q.fR, q.fMuons); });
}
void
BM_PlainCDF(benchmark::State& state)
{
  Run(state, "plain CDF",
      [](const TankResponse& t, const Query& q) { return PlainCDF(t, q.fSignal, q.fTheta, q.fR, q.fMuons); });
}
void
BM_PDF(benchmark::State& state)
{
  Run(state, "PDF", [](const TankResponse& t, const Query& q) { return t.PDF(q.fSignal, q.fTheta, q.fR, q.fMuons); });
}
void
BM_PlainPDF(benchmark::State& state)
{
  Run(state, "plain PDF",
      [](const TankResponse& t, const Query& q) { return PlainPDF(t, q.fSignal, q.fTheta, q.fR, q.fMuons); });
}
// Folded over a Poisson mean of 5 muons: a few dozen PDF calls each.
void
BM_PoissonConvolvedPDF(benchmark::State& state)
{
  Run(state, "folded PDF", [](const TankResponse& t, const Query& q) {
    return t.PoissonConvolvedPDF(q.fSignal / q.fMuons * 5, q.fTheta, q.fR, 5.);
  });
}
BENCHMARK(BM_CDF);
BENCHMARK(BM_PlainCDF);
BENCHMARK(BM_PDF);
BENCHMARK(BM_PlainPDF);
BENCHMARK(BM_PoissonConvolvedPDF);

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  // The plain evaluation must give the model's numbers bit for bit, or the
  // comparison is moot.
  std::size_t differing = 0;
  for (const Query& q : Queries()) {
    const double cdf = Model().CDF(q.fSignal, q.fTheta, q.fR, q.fMuons);
    const double pdf = Model().PDF(q.fSignal, q.fTheta, q.fR, q.fMuons);
    const double plainCdf = PlainCDF(Model(), q.fSignal, q.fTheta, q.fR, q.fMuons);
    const double plainPdf = PlainPDF(Model(), q.fSignal, q.fTheta, q.fR, q.fMuons);
    differing += std::memcmp(&cdf, &plainCdf, sizeof cdf) != 0;
    differing += std::memcmp(&pdf, &plainPdf, sizeof pdf) != 0;
  }
  std::printf("model and plain evaluation identical on all %zu CDF and PDF calls: %s (%zu differ)\n",
              2 * Queries().size(), differing ? "NO" : "yes", differing);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::map<std::string, double>& rates = Rates();
  std::printf("\nTabular evaluation, calls per second on one thread:\n");
  for (const char* name : {"CDF", "PDF"})
    if (rates[name] > 0 && rates[std::string("plain ") + name] > 0)
      std::printf("  %-4s ours %.3g, plain %.3g: ratio %.2f\n", name, rates[name], rates[std::string("plain ") + name],
                  rates[name] / rates[std::string("plain ") + name]);
  if (rates["folded PDF"] > 0)
    std::printf("  PoissonConvolvedPDF (mean 5 muons): %.3g\n", rates["folded PDF"]);
  return differing ? 1 : 0;
}
