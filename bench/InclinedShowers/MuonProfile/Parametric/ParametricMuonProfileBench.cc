// SPDX-License-Identifier: BSD-3-Clause
// Cost of the parametric muon profile for tables of a realistic size
// (K = 8, J = 3, M = 6, L = 3): building the local model for a new shower,
// and one station query on a cached shower. Each is run next to the plain
// transcription (tests/reference/InclinedShowers/MuonProfile/Parametric/
// PlainParametricMuonProfile.h), term by term with its own power and
// harmonic (the straightforward code a competent user would write), and the
// final lines print how many times faster the library is.

#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <common/RatioReporter.h>
#include <common/SameMuonNumbers.h>
#include <reference/InclinedShowers/MuonProfile/Parametric/PlainParametricMuonProfile.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::size_t kK = 8, kJ = 3, kM = 6, kL = 3;

std::string
RealisticConfig()
{
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> coefficient(-0.05, 0.05);
  const std::size_t stored = kK * (2 * kJ - 1) * kM * (2 * kL - 1);
  std::ostringstream xml;
  xml.precision(17);
  xml << "<ParametricMuonProfile><thetaRange unit=\"deg\">60 88</thetaRange><radiusMax>4000</radiusMax>"
         "<dModel>40 15 3 0.5 -0.2</dModel><nMuModel>7 0.93 -0.5</nMuModel>";
  const double constant[3] = {-4, 0.3, 1.6};
  const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
  for (int t = 0; t < 3; ++t) {
    xml << '<' << names[t] << "><biasCorrectionFactor>1</biasCorrectionFactor><matrixExtension>" << kK << ' ' << kJ
        << " 2 " << kM << ' ' << kL << " 2</matrixExtension><data>" << constant[t];
    // Higher powers of s get smaller coefficients, as s reaches 63.
    for (std::size_t i = 1; i < stored; ++i)
      xml << ' ' << coefficient(random) * std::pow(0.05, i / ((2 * kJ - 1) * kM * (2 * kL - 1)));
    xml << "</data></" << names[t] << '>';
  }
  xml << "</ParametricMuonProfile>";
  return xml.str();
}

// The plain transcription, made from the same configuration.
struct PlainProfile : plain::ParametricMuonProfile {
  explicit PlainProfile(const utl::Branch& top) : plain::ParametricMuonProfile(plain::ParametricMuonProfileOf(top)) {}
};

const utl::Branch&
Config()
{
  static const utl::Branch top = utl::Reader::FromString(RealisticConfig()).GetTopBranch();
  return top;
}

// A new shower on every call: the energy alternates, which rebuilds the
// local tables (the cost is the build plus one station).
template <class Profile>
void
NewShower(benchmark::State& state)
{
  Profile profile(Config());
  double energy = 1e19;
  for (auto _ : state) {
    energy = energy == 1e19 ? 2e19 : 1e19;
    benchmark::DoNotOptimize(profile.NMuon(700, -400, 72 * utl::degree, 0.8, energy));
  }
}

// Stations of one shower, the tables built once.
template <class Profile>
void
CachedStation(benchmark::State& state)
{
  Profile profile(Config());
  const double angle = 2.399963229728653;  // golden angle: stations spread over the plane
  std::size_t i = 0;
  for (auto _ : state) {
    const double r = 100 + 37.0 * (i % 100);
    const double x = r * std::cos(angle * i), y = r * std::sin(angle * i);
    benchmark::DoNotOptimize(profile.NMuon(x, y, 72 * utl::degree, 0.8, 1e19));
    ++i;
  }
}

using Library = ParametricMuonProfileNS::ParametricMuonProfile;

BENCHMARK_TEMPLATE(NewShower, Library)->Name("NewShower/library");
BENCHMARK_TEMPLATE(NewShower, PlainProfile)->Name("NewShower/plain");
BENCHMARK_TEMPLATE(CachedStation, Library)->Name("CachedStation/library");
BENCHMARK_TEMPLATE(CachedStation, PlainProfile)->Name("CachedStation/plain");

// The two implementations must agree, or the comparison means nothing.
bool
SameResults()
{
  Library library(Config());
  PlainProfile plain(Config());
  return bench::SameMuonNumbers(library, plain, 0.17);
}

}  // namespace

int
main(int argc, char** argv)
{
  if (!SameResults())
    return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintSpeedUps({{"NewShower", "NewShower/library", "NewShower/plain"},
                          {"CachedStation", "CachedStation/library", "CachedStation/plain"}});
  benchmark::Shutdown();
  return 0;
}
