// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for the events orvane.reco reads: what an events file
// (JSON Lines, read by orvane.reco.read_events) or the underscore API
// (_orvane._reco_fit) hands to C++ as an event, checked and fitted with the
// shipped simple tank model and parametric muon profile. The input gives
// the event's numbers: zenith, azimuth, core, threshold, then up to eight
// stations (x, y, signal, a trigger byte). A number is one byte: 255 takes
// the next eight bytes as a double (NaN and infinities included, as the
// underscore API passes them), anything else a value on a scale fit for
// it. std::invalid_argument from the event's check is the expected answer
// to an event no fit can take. Every event that passes is set up as the
// fit's likelihood (each station's muon number and terms asked of the
// models) and given the ln L the fit maximises (−inf where a station
// excludes N19) at N19 = 1, which must not be NaN. One event in
// kFitEvery (by a hash of the input, so that mutations rarely keep it)
// that N19 = 1 does not exclude and whose signals are all on a tank's
// scale (at most kFittedSignal) is also fitted: a fit must end with one of
// its statuses, a converged one with a finite N19 inside the searched
// range, a finite non-negative error and a finite ln L. A fit evaluates
// the Poisson folds of every station a few hundred times, some 25 ms under
// the sanitizers, and more for huge signals (the folds walk the square
// root of their muon numbers): fitting every input kept the target at 40
// inputs a second. An event that every N19 excludes costs its fit the
// whole refined scan, 6145 evaluations (12 s in a release build for one
// the fuzzer made, at 15° with stations of 10⁵ muons at N19 = 1000). A
// crash, a sanitizer report, another exception or a hang is a bug.

#include "FuzzSupport.h"

#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>
#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <utl/Reader.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using orvane::fuzz::ByteInput;

// The largest signal [VEM] of the events that are fitted: beyond what a
// tank records before it saturates.
constexpr double kFittedSignal = 1e4;
constexpr std::uint32_t kFitEvery = 256;

// FNV-1a.
std::uint32_t
Hash(const std::uint8_t* data, const std::size_t size)
{
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i)
    hash = (hash ^ data[i]) * 16777619u;
  return hash;
}

// A raw double, or from + byte * step.
double
Number(ByteInput& in, const double from, const double step)
{
  return in.Number([=](std::uint8_t b) { return from + b * step; });
}

utl::Branch
Example(const char* file)
{
  return utl::Reader(std::string(ORVANE_SOURCE_DIR) + "/examples/" + file).GetTopBranch();
}

void
Check(bool condition)
{
  if (!condition)
    std::abort();
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  static const tls::VTankResponse& tank =
      SimpleTankResponseNS::TankResponse::GetInstance(Example("SimpleTankResponse.xml"));
  static ParametricMuonProfileNS::ParametricMuonProfile profile(Example("ParametricMuonProfile.xml"));

  ByteInput in(data, size);
  tls::InclinedEvent event;
  event.fTheta = Number(in, 0, 0.0065);  // up to 95°
  event.fPhi = Number(in, -3.2, 0.025);
  event.fCoreX = Number(in, -2000, 16);
  event.fCoreY = Number(in, -2000, 16);
  event.fThreshold = Number(in, 0, 0.05);
  for (int i = 0; i < 8 && !in.Empty(); ++i) {
    tls::InclinedStation station;
    station.fX = Number(in, -4000, 32);
    station.fY = Number(in, -4000, 32);
    station.fSignal = Number(in, -1, 0.5);
    station.fTriggered = in.Byte() & 1;
    event.fStations.push_back(station);
  }
  try {
    event.Validate();
  } catch (const std::invalid_argument&) {
    return 0;
  }
  std::unique_ptr<tls::MuonScaleLikelihood> likelihood;
  try {
    likelihood = std::make_unique<tls::MuonScaleLikelihood>(event, tank, profile, nullptr);
  } catch (const std::invalid_argument&) {
    // The likelihood refuses what the models cannot evaluate (a zenith
    // beyond the muon profile's range, say).
    return 0;
  }
  const double atOne = likelihood->LogLikelihoodOrExcluded(1);
  Check(!std::isnan(atOne));
  if (!std::isfinite(atOne) || Hash(data, size) % kFitEvery != 0)
    return 0;
  for (const tls::InclinedStation& station : event.fStations)
    if (station.fTriggered && !(station.fSignal <= kFittedSignal))
      return 0;
  const tls::MuonScaleFit fit = tls::FitMuonScale(*likelihood);
  Check(std::strlen(tls::StatusName(fit.fStatus)) > 0);
  Check(fit.fStations <= event.fStations.size());
  if (fit.fConverged) {
    Check(fit.fStatus == tls::MuonScaleFit::eConverged);
    Check(std::isfinite(fit.fN19) && fit.fN19 >= tls::MuonScaleFit::kN19Min && fit.fN19 <= tls::MuonScaleFit::kN19Max);
    Check(std::isfinite(fit.fSigma) && fit.fSigma >= 0);
    Check(std::isfinite(fit.fLogLikelihood));
  }
  return 0;
}
