// SPDX-License-Identifier: BSD-3-Clause
// Cost of the histogram muon profile on maps of a realistic size (80 x 80
// bins of 100 m over ±4000 m, zlib level 1 as ROOT writes them): a new
// shower whose maps are already decoded, a new shower whose maps must be
// read and decoded (the store holding only the current ones), and one
// station query on a cached shower. Each is run next to the plain
// transcription (tests/reference/InclinedShowers/MuonProfile/Ondrel/
// PlainOndrelMuonProfile.h), which looks the four maps up in the file for
// every new shower and forms each step where it is used (the
// straightforward code a competent user would write); the final lines
// print the ratios.

#include <InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h>
#include <RootIO/File.h>
#include <RootIO/Writer.h>
#include <tls/ShowerPlaneGeometry.h>
#include <tls/TankGeometry.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>
#include <common/SameMuonNumbers.h>
#include <reference/InclinedShowers/MuonProfile/Ondrel/PlainOndrelMuonProfile.h>

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using OndrelMuonProfileNS::OndrelMuonProfile;
using utl::degree;

const std::string&
MapFile()
{
  static const std::string path = [] {
    const std::string file = "/tmp/ondrel_bench_" + std::to_string(::getpid()) + ".root";
    rootio::Writer out(file);
    for (int zenith = 60; zenith <= 72; zenith += 2)
      for (int azimuth = 0; azimuth <= 180; azimuth += 5) {
        const std::string name = "h" + std::to_string(1000 * zenith + azimuth);
        rootio::Hist2D h(name, name, 80, -4000, 4000, 80, -4000, 4000);
        for (int ix = 1; ix <= 80; ++ix)
          for (int iy = 1; iy <= 80; ++iy) {
            const double x = h.GetXaxis()->GetBinCenter(ix) * (1 - 0.001 * azimuth);
            const double y = h.GetYaxis()->GetBinCenter(iy);
            const double r = std::sqrt(x * x + y * y);
            h.SetBinContent(ix, iy,
                            static_cast<float>(30 * std::exp(-(zenith - 60) / 12.) * std::pow(1 + r / 500, -3)));
          }
        out.Write(h);
      }
    out.Close();
    return file;
  }();
  return path;
}

struct RemoveMapFile {
  ~RemoveMapFile() { std::remove(MapFile().c_str()); }
};

utl::Branch
Config()
{
  return utl::Reader::FromString(
             "<OndrelMuonProfile><nMuModel><exponent>0.93</exponent><scale>1</scale></nMuModel>"
             "<thetaRange unit=\"deg\">60 72</thetaRange><directory>" +
             MapFile() + "</directory></OndrelMuonProfile>")
      .GetTopBranch();
}

using PlainProfile = plain::OndrelMuonProfile;

// Two showers whose four maps share none: every switch is a new grid point.
struct Shower {
  double fTheta, fPhi;
};
constexpr Shower kShowers[2] = {{63 * degree, 20 * degree}, {71 * degree, 200 * degree}};

template <class Model>
void
Prepare(Model&, bool)
{}

template <>
void
Prepare(OndrelMuonProfile& model, const bool decoded)
{
  if (!decoded)
    model.SetCacheCapacity(0);
}

template <class Model, bool kDecoded>
void
NewShower(benchmark::State& state)
{
  Model model(Config());
  Prepare(model, kDecoded);
  unsigned int i = 0;
  for (auto _ : state) {
    const Shower& s = kShowers[++i & 1];
    benchmark::DoNotOptimize(model.NMuon(800, -300, s.fTheta, s.fPhi, 1e19));
  }
}

template <class Model>
void
CachedStation(benchmark::State& state)
{
  Model model(Config());
  unsigned int i = 0;
  for (auto _ : state) {
    ++i;
    const double x = 37.0 * (i % 200) - 3000, y = 29.0 * (i % 173) - 2500;
    benchmark::DoNotOptimize(model.NMuon(x, y, kShowers[0].fTheta, kShowers[0].fPhi, 1e19));
  }
}

BENCHMARK_TEMPLATE(NewShower, OndrelMuonProfile, true)->Name("NewShowerDecoded/library");
BENCHMARK_TEMPLATE(NewShower, OndrelMuonProfile, false)->Name("NewShowerUndecoded/library");
BENCHMARK_TEMPLATE(NewShower, PlainProfile, true)->Name("NewShower/plain");
BENCHMARK_TEMPLATE(CachedStation, OndrelMuonProfile)->Name("CachedStation/library");
BENCHMARK_TEMPLATE(CachedStation, PlainProfile)->Name("CachedStation/plain");

// The two implementations must agree, or the comparison means nothing.
bool
SameResults()
{
  OndrelMuonProfile library(Config());
  PlainProfile plain(Config());
  return bench::SameMuonNumbers(library, plain, 0.07);
}

}  // namespace

int
main(int argc, char** argv)
{
  const RemoveMapFile removeAtExit;
  if (!SameResults())
    return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedUps({{"", "NewShowerDecoded/library", "NewShower/plain"},
                          {"", "NewShowerUndecoded/library", "NewShower/plain"},
                          {"", "CachedStation/library", "CachedStation/plain"}});
  benchmark::Shutdown();
  return 0;
}
