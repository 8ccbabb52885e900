// SPDX-License-Identifier: BSD-3-Clause
// Folded values per second of the simple model: the library's folds beside
// the same outward walk over muon numbers as one literal loop (from ⌊μ⌋ up
// and down together, until a step adds less than 1e-10 of the sum after at
// least five; glibc's lgamma for the Poisson weight). Both visit the same
// muon numbers, so the ratio shows what the shared walk costs over the
// literal loop. The loop is the straightforward code a competent user would
// write.

#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

const tls::VTankResponse&
Model()
{
  static const auto& model = SimpleTankResponseNS::TankResponse::GetInstance(
      utl::Reader::FromString("<SimpleTankResponse><ParameterMean>0.01 0.02 0.003 0.004 -0.0002 0.005</ParameterMean>"
                              "<ParameterSigma unit='m^2'>1.4847817 -0.029286507 0.001601203 -3.1740175e-05 "
                              "2.9689012e-07</ParameterSigma></SimpleTankResponse>")
          .GetTopBranch());
  return model;
}

constexpr double kTheta = 72 * utl::degree;
constexpr double kRadius = 800;

double
LiteralPoisson(const unsigned long n, const double mu)
{
  return std::exp(n * std::log(mu) - mu - std::lgamma(n + 1.));
}

double
LiteralFoldedPDF(const tls::VTankResponse& model, const double signal, const double mu)
{
  unsigned long nDown = static_cast<unsigned long>(mu);
  unsigned long nUp = nDown + 1;
  double sum = 0, term = 0;
  for (int k = 0; k < 1000 && (k < 5 || term >= 1e-10 * sum); ++k) {
    term = model.PDF(signal, kTheta, kRadius, nUp) * LiteralPoisson(nUp, mu);
    ++nUp;
    if (nDown > 0) {
      term += model.PDF(signal, kTheta, kRadius, nDown) * LiteralPoisson(nDown, mu);
      --nDown;
    }
    sum += term;
  }
  return sum;
}

void
SetUp(benchmark::State& state, const int foldsPerIteration)
{
  state.counters["folds/s"] =
      benchmark::Counter(double(foldsPerIteration), benchmark::Counter::kIsIterationInvariantRate);
}

// Means of 0.5 to 50 muons, signals around the mean.
constexpr double kMeans[] = {0.5, 2.7, 8.0, 20.0, 50.0};

void
FoldedPDF(benchmark::State& state)
{
  const auto& model = Model();
  for (auto _ : state)
    for (const double mu : kMeans)
      benchmark::DoNotOptimize(model.PoissonConvolvedPDF(1.4 * mu, kTheta, kRadius, mu));
  SetUp(state, std::size(kMeans));
}

void
LiteralFoldedPDFLoop(benchmark::State& state)
{
  const auto& model = Model();
  for (auto _ : state)
    for (const double mu : kMeans)
      benchmark::DoNotOptimize(LiteralFoldedPDF(model, 1.4 * mu, mu));
  SetUp(state, std::size(kMeans));
}

void
FoldedCDF(benchmark::State& state)
{
  const auto& model = Model();
  const bool complement = state.range(0) != 0;
  for (auto _ : state)
    for (const double mu : kMeans)
      benchmark::DoNotOptimize(model.PoissonConvolvedCDF(1.4 * mu, kTheta, kRadius, mu, complement));
  SetUp(state, std::size(kMeans));
  state.SetLabel(complement ? "above (outward walk)" : "below (upward walk)");
}

void
FoldedMeanAndStDev(benchmark::State& state)
{
  const auto& model = Model();
  for (auto _ : state)
    for (const double mu : kMeans) {
      double mean = 0, stDev = 0;
      model.PoissonConvolvedMeanAndStDev(mean, stDev, kTheta, kRadius, mu);
      benchmark::DoNotOptimize(mean);
      benchmark::DoNotOptimize(stDev);
    }
  SetUp(state, std::size(kMeans));
}

BENCHMARK(FoldedPDF);
BENCHMARK(LiteralFoldedPDFLoop);
BENCHMARK(FoldedCDF)->Arg(0)->Arg(1);
BENCHMARK(FoldedMeanAndStDev);

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedUps({{"folded PDF vs literal loop", "FoldedPDF", "LiteralFoldedPDFLoop"}});
  benchmark::Shutdown();
  return 0;
}
