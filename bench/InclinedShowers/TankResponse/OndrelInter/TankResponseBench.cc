// SPDX-License-Identifier: BSD-3-Clause
// The interpolated tank response model on a full-size data file (960
// histograms of 2860 bins): its construction time and peak memory, and its
// PDF for 1 to 8 muons, which interpolates only the trace bin holding the
// signal, beside the plain algorithm that interpolates all 2860 trace bins
// into a scratch trace per call and reads one. Both run in the same process
// on the same queries; the ratio is printed at the end.
//
// Reference: the literal algorithm as described (every trace bin
// interpolated per call), not what a competent user with a one-component
// interpolator would write; the row shows what evaluating one bin saves,
// and its name in bench/report says "literal".

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <utl/Reader.h>
#include <utl/Spline/VectorInterpolator2D.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Model = OndrelInterTankResponseNS::TankResponse;
constexpr int kNBin = Model::NBIN;
constexpr double kBinWidth = 0.01;
// Exponent and constant of the trigger weight in PlainPDF. They repeat TriggerParameters in the
// configuration written by GetSetup, so change both together.
constexpr double kTrigger[2] = {4, 16};

// A smooth, positive trace: a Gaussian bump whose place and width follow the
// zenith, distance and muon number.
double
Content(const int nmu, const int ze, const int rr, const int b)
{
  // The bump stays inside the trace even at the far corner: 8 muons, ze = 14 and rr = 7 give a
  // mean of about 18.1 and a sigma of about 1.09, while the trace ends at 28.6.
  const double mean = nmu * (1 + 0.08 * ze) * (1 + 0.01 * rr);
  const double sigma = 0.3 * std::sqrt(double(nmu)) * (1 + 0.02 * ze);
  // Bins count from 1 as in a histogram, so b = 1 has its centre at 0.005.
  const double s = (b - 0.5) * kBinWidth;
  return std::exp(-0.5 * (s - mean) * (s - mean) / (sigma * sigma)) / (2.5066282746310007 * sigma);
}

std::string
Name(const int nmu, const int ze, const int rr)
{
  std::ostringstream name;
  // One muon has its own prefix and no muon number at the end: (1, 0, 0) gives thPmt_60_0_0, and
  // (8, 14, 7) gives thConv_88_7_0_8.
  if (nmu == 1)
    name << "thPmt_" << 60 + 2 * ze << '_' << rr << "_0";
  else
    name << "thConv_" << 60 + 2 * ze << '_' << rr << "_0_" << nmu;
  return name.str();
}

// Reads the kernel's high-water mark of resident memory, which does not fall when memory is freed.
// The difference of two readings therefore shows only growth beyond the earlier peak. Gives -1
// where the entry cannot be found.
long
PeakResidentKiB()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

struct Setup {
  std::string folder;
  // Not owned: the address of the instance that GetInstance returns by reference.
  const Model* model = nullptr;
  std::vector<utl::Spline::VectorInterpolator2D> plain;  // the same traces, for the plain algorithm
  double constructionSeconds = 0;
  long peakBeforeKiB = 0;
  long peakAfterKiB = 0;
  long fileBytes = 0;
};

// Builds everything once, on the first call, and hands out the same object afterwards. main calls
// it before running the benchmarks, so none of them times the construction.
Setup&
GetSetup()
{
  static Setup setup = [] {
    Setup s;
    // The process number keeps runs at the same time out of each other's folder.
    s.folder = (std::filesystem::temp_directory_path() / ("ondrel-inter-bench-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(s.folder);
    {
      rootio::Writer writer(s.folder + "/signals.root", rootio::Writer::kZlib);
      for (int nmu = 1; nmu <= 8; ++nmu)
        for (int ze = 0; ze < 15; ++ze)
          for (int rr = 0; rr < 8; ++rr) {
            rootio::Hist1D histogram(Name(nmu, ze, rr), "signal", kNBin, 0, kNBin * kBinWidth);
            // Each bin is filled once, at its centre, with the trace value as weight; a centre
            // cannot slip into the neighbouring bin by rounding as an edge could.
            for (int b = 1; b <= kNBin; ++b)
              histogram.Fill((b - 0.5) * kBinWidth, Content(nmu, ze, rr, b));
            writer.Write(histogram);
          }
      // Closed before the size is taken and before the model reads the file.
      writer.Close();
    }
    s.fileBytes = long(std::filesystem::file_size(s.folder + "/signals.root"));
    for (const char* name : {"/silent.txt", "/silent-sim.txt"}) {
      std::ofstream out(s.folder + name);
      // 16 groups of 30 rows: the first row is "0 1 0.5", and in each group the value falls as 0.5
      // / n for n = 1 to 30.
      for (int i = 0; i < 480; ++i)
        out << i / 30 << ' ' << i % 30 + 1 << ' ' << 0.5 / (1 + i % 30) << '\n';
    }
    {
      std::ofstream config(s.folder + "/model.xml");
      config << "<OndrelInterTankResponse><Simulation>false</Simulation><DataFile>signals.root</DataFile>"
                "<DataSilentFile>silent.txt</DataSilentFile><DataSilentSimFile>silent-sim.txt</DataSilentSimFile>"
                "<TriggerParameters>4 16</TriggerParameters><TriggerSimParameters>4 10</TriggerSimParameters>"
                "</OndrelInterTankResponse>";
    }
    const utl::Branch branch = utl::Reader(s.folder + "/model.xml").GetTopBranch();
    s.peakBeforeKiB = PeakResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    s.model = &Model::GetInstance(branch);
    s.constructionSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Read before the plain traces are made, so that their memory is not counted as the model's.
    s.peakAfterKiB = PeakResidentKiB();

    boost::multi_array<double, 3> traces(boost::extents[kNBin][15][8]);
    for (int nmu = 1; nmu <= 8; ++nmu) {
      // The array index starts at 0 but Content counts bins from 1, hence b + 1. The array is
      // overwritten for each muon number.
      for (int b = 0; b < kNBin; ++b)
        for (int ze = 0; ze < 15; ++ze)
          for (int rr = 0; rr < 8; ++rr)
            traces[b][ze][rr] = Content(nmu, ze, rr, b + 1);
      // The axes are the zenith in radians and log10 of the distance, 2 to 3 standing for 100 to
      // 1000 m. Appending in order puts the traces for nmu muons at index nmu - 1.
      s.plain.emplace_back(60 * utl::degree, 88 * utl::degree, 2, 3, traces);
    }
    // Has to come after the construction and the file size, which both need the files.
    std::filesystem::remove_all(s.folder);
    return s;
  }();
  return setup;
}

struct Query {
  double signal;
  double theta;
  double r;
  unsigned long nmu;
};

const std::vector<Query>&
Queries()
{
  static const std::vector<Query> queries = [] {
    // The fixed seed gives every run the same queries, and both algorithms share this one list.
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> signal(0.05, 25);
    std::uniform_real_distribution<double> theta(60 * utl::degree, 88 * utl::degree);
    std::uniform_real_distribution<double> logR(2, 3);
    std::vector<Query> q;
    // Muon numbers cycle through 1 to 8, the range for which plain traces exist; PlainPDF does not
    // check it.
    for (int i = 0; i < 4096; ++i)
      q.push_back({signal(engine), theta(engine), std::pow(10., logR(engine)), 1 + unsigned(i % 8)});
    return q;
  }();
  return queries;
}

// The PDF for up to 8 muons as first written: clamp, interpolate the whole
// trace into the scratch trace, read the signal's bin, weight by the trigger.
double
PlainPDF(const Setup& s, std::vector<double>& scratch, const Query& q)
{
  double th = q.theta;
  if (th < 60 * utl::degree)
    th = 60 * utl::degree;
  if (th > 88 * utl::degree)
    th = 88 * utl::degree;
  double lr = std::log10(q.r);
  if (lr < 2)
    lr = 2;
  if (lr > 3)
    lr = 3;
  // Leaves before the division below, where a negative signal would be converted to an unsigned
  // index.
  if (q.signal <= 0)
    return 0;
  s.plain[q.nmu - 1].Evaluate(th, lr, scratch);
  // Zero-based bin: a signal of 2.005 gives k = 200, the bin from 2.00 to 2.01. Signals beyond the
  // trace use the last bin, 2859.
  std::size_t k = std::size_t(q.signal / kBinWidth);
  if (k > kNBin - 1)
    k = kNBin - 1;
  // The weight rises from 0 towards 1 and is one half at a signal of 2, where 2^4 = 16 equals the
  // constant.
  const double power = std::pow(q.signal, kTrigger[0]);
  const double p = scratch[k] * (power / (power + kTrigger[1]));
  // A density cannot be negative, so an interpolated value below zero is cut to 0.
  return p < 0 ? 0 : p;
}

void
BM_ModelPDF(benchmark::State& state)
{
  const Setup& s = GetSetup();
  const auto& queries = Queries();
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i++ % queries.size()];
    benchmark::DoNotOptimize(s.model->PDF(q.signal, q.theta, q.r, q.nmu));
  }
  state.SetItemsProcessed(state.iterations());
}

void
BM_PlainAlgorithmPDF(benchmark::State& state)
{
  const Setup& s = GetSetup();
  const auto& queries = Queries();
  // Allocated once outside the loop, so the timing holds the interpolation and not an allocation
  // per call.
  std::vector<double> scratch(kNBin);
  std::size_t i = 0;
  for (auto _ : state) {
    const Query& q = queries[i++ % queries.size()];
    benchmark::DoNotOptimize(PlainPDF(s, scratch, q));
  }
  state.SetItemsProcessed(state.iterations());
}

void
CheckSameNumbers()
{
  const Setup& s = GetSetup();
  std::vector<double> scratch(kNBin);
  std::size_t differ = 0;
  // Exact comparison without tolerance, so a difference in the last bit counts. The result is only
  // printed; the benchmarks run either way.
  for (const Query& q : Queries())
    differ += s.model->PDF(q.signal, q.theta, q.r, q.nmu) != PlainPDF(s, scratch, q);
  std::printf("model PDF and plain algorithm differ on %zu of %zu queries\n", differ, Queries().size());
}

// As the Poisson folding calls it: one station (zenith, distance, signal),
// the muon numbers 1 to 8 in turn, so the interpolator's data stay in cache.
void
BM_ModelPDFFolding(benchmark::State& state)
{
  const Setup& s = GetSetup();
  const auto& queries = Queries();
  std::size_t i = 0;
  for (auto _ : state) {
    // One query is held for 64 calls, which is eight passes over the muon numbers 1 to 8; the
    // query's own nmu is ignored.
    const Query& q = queries[(i / 64) % queries.size()];
    benchmark::DoNotOptimize(s.model->PDF(q.signal, q.theta, q.r, 1 + i % 8));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

void
BM_PlainAlgorithmPDFFolding(benchmark::State& state)
{
  const Setup& s = GetSetup();
  const auto& queries = Queries();
  std::vector<double> scratch(kNBin);
  std::size_t i = 0;
  for (auto _ : state) {
    // A copy, because the shared queries are const and the muon number is replaced on each call.
    Query q = queries[(i / 64) % queries.size()];
    q.nmu = 1 + i % 8;
    benchmark::DoNotOptimize(PlainPDF(s, scratch, q));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_ModelPDF);
BENCHMARK(BM_PlainAlgorithmPDF);
BENCHMARK(BM_ModelPDFFolding);
BENCHMARK(BM_PlainAlgorithmPDFFolding);

}  // namespace

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  const Setup& s = GetSetup();
  std::printf("data file: 960 histograms of %d bins, %.1f MB\n", kNBin, s.fileBytes / 1e6);
  std::printf("construction: %.3f s, peak resident memory %.1f MB before, %.1f MB after (+%.1f MB)\n",
              s.constructionSeconds, s.peakBeforeKiB / 1024., s.peakAfterKiB / 1024.,
              (s.peakAfterKiB - s.peakBeforeKiB) / 1024.);
  CheckSameNumbers();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered benchmark functions; each row sets the model beside the
  // plain algorithm on the same access pattern.
  reporter.PrintSpeedUps({{"PDF, random stations", "BM_ModelPDF", "BM_PlainAlgorithmPDF"},
                          {"PDF, folding pattern", "BM_ModelPDFFolding", "BM_PlainAlgorithmPDFFolding"}});
  benchmark::Shutdown();
  return 0;
}
