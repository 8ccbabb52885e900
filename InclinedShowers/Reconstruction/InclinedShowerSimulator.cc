// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/InclinedShowerSimulator.h>

#include <InclinedShowers/Reconstruction/MuonScaleLikelihood.h>
#include <tls/ShowerPlaneGeometry.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <tuple>

namespace tls {

namespace {

// The grid's second axis, (1/2, √3/2) times the spacing.
constexpr double kRowShiftX = 0.5 * InclinedShowerSimulator::kGridSpacing;
constexpr double kRowStepY = 0.8660254037844386 * InclinedShowerSimulator::kGridSpacing;
constexpr double kShellWidth = InclinedShowerSimulator::kGridSpacing;
// An empty shell ends the search only when its outer radius exceeds this [m], so a gap close to
// the axis cannot cut the event short.
constexpr double kAlwaysSearched = 3000;
// Grid stations one search may visit: a zenith within a hair of 90° would
// stretch the ground ellipse beyond any array.
constexpr double kMaximumCandidates = 4e6;

double
GridX(const long i, const long j)
{
  return i * InclinedShowerSimulator::kGridSpacing + j * kRowShiftX;
}

// Rows are 1299.04 m apart: station (1, 2) has x = 1500 + 2 · 750 = 3000 m and y = 2598.08 m.
double
GridY(const long j)
{
  return j * kRowStepY;
}

void
CheckArguments(const double theta, const double phi, const double n19, const double threshold)
{
  const double rightAngle = 2 * std::atan(1.);
  std::string problem;
  // The range tests are negated because comparisons with NaN are false: a NaN argument is reported
  // like one out of range.
  if (!(theta >= 0 && theta < rightAngle))
    problem = "zenith " + std::to_string(theta) + " rad is outside [0, pi/2)";
  else if (!std::isfinite(phi))
    problem = "azimuth " + std::to_string(phi) + " rad is not finite";
  else if (!(std::isfinite(n19) && n19 > 0))
    problem = "N19 = " + std::to_string(n19) + " is not positive and finite";
  else if (!(std::isfinite(threshold) && threshold > 0))
    problem = "threshold " + std::to_string(threshold) + " VEM is not positive and finite";
  if (!problem.empty())
    throw std::invalid_argument("inclined shower simulation: " + problem);
}

void
CheckOptions(const SimulationOptions& options)
{
  // Rejects NaN as well as 0 and below, while the default of +inf passes and means no saturation.
  if (!(options.fSaturation > 0))
    throw std::invalid_argument("inclined shower simulation: saturation level " + std::to_string(options.fSaturation) +
                                " VEM is not positive");
  if (!(options.fDeadFraction >= 0 && options.fDeadFraction < 1))
    throw std::invalid_argument("inclined shower simulation: dead fraction " + std::to_string(options.fDeadFraction) +
                                " is outside [0, 1)");
}

}  // namespace

// Leaves fMuonSignal null, which is how Simulate knows to draw from the tank response.
InclinedShowerSimulator::InclinedShowerSimulator(const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                                                 VEMComponent* const em, const SimulationOptions& options) :
  fTankResponse(&tankResponse), fMuonProfile(muonProfile), fEM(em), fOptions(options)
{
  CheckOptions(options);
}

InclinedShowerSimulator::InclinedShowerSimulator(VStationMuonSignal& muonSignal, VMuonProfile& muonProfile,
                                                 VEMComponent* const em, const SimulationOptions& options) :
  fMuonSignal(&muonSignal), fMuonProfile(muonProfile), fEM(em), fOptions(options)
{
  CheckOptions(options);
}

// Searches rings of growing shower-plane distance. Each pass walks the whole box of ground around
// the ring's outer ellipse, but keeps only stations with inner < r ≤ outer, so none is taken
// twice.
std::vector<InclinedShowerSimulator::Candidate>
InclinedShowerSimulator::FindStations(const double coreX, const double coreY, const double theta, const double phi,
                                      const double n19)
{
  std::vector<Candidate> stations;
  const double cosTheta = std::cos(theta);
  // Below any distance, so that a station exactly on the axis, at r = 0, passes r > inner in the
  // first shell.
  double inner = -1;
  for (double outer = kShellWidth;; inner = outer, outer += kShellWidth) {
    // The radii are multiples of 1500 m: the shell ending at 201000 m is still searched, and
    // 202500 m throws.
    if (outer > kMaximumDistance + kShellWidth) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "inclined shower simulation: the muon profile still expects %g muons per station beyond %g km "
                    "of the axis at zenith %.6g rad, N19 = %g; the event would have no edge",
                    kMinimumMuons, kMaximumDistance / 1000, theta, n19);
      throw std::runtime_error(text);
    }
    // The ground ellipse r⊥ ≤ outer reaches outer / cos θ from the core.
    const double reach = outer / cosTheta;
    // An upper estimate of columns times rows of the box, worked out in double before the bounds
    // are cast to long, so that a huge reach throws here instead of overflowing the casts.
    if ((2 * reach / kGridSpacing + 2) * (2 * reach / kRowStepY + 2) > kMaximumCandidates) {
      char text[200];
      std::snprintf(text, sizeof text,
                    "inclined shower simulation: at zenith %.6g rad the stations within %g km of the axis spread "
                    "over %g km of ground, more grid stations than can be searched",
                    theta, outer / 1000, reach / 1000);
      throw std::runtime_error(text);
    }
    const long jFirst = static_cast<long>(std::floor((coreY - reach) / kRowStepY));
    const long jLast = static_cast<long>(std::ceil((coreY + reach) / kRowStepY));
    std::size_t added = 0;
    for (long j = jFirst; j <= jLast; ++j) {
      // Each row starts j · 750 m further along x, so the shift is taken off before dividing by
      // the spacing. Rounding outwards may add stations beyond the ellipse, which the test on r
      // drops.
      const long iFirst = static_cast<long>(std::floor((coreX - reach - j * kRowShiftX) / kGridSpacing));
      const long iLast = static_cast<long>(std::ceil((coreX + reach - j * kRowShiftX) / kGridSpacing));
      for (long i = iFirst; i <= iLast; ++i) {
        const double dx = GridX(i, j) - coreX;
        const double dy = GridY(j) - coreY;
        const double r = rPerpendicular(dx, dy, theta, phi);
        if (!(r > inner && r <= outer))
          continue;
        // The profile is evaluated at the fixed reference energy, so nu is the expectation for N19
        // = 1 and the event's scale enters as a factor, here and again in Simulate.
        const double nu = fMuonProfile.NMuon(dx, dy, theta, phi, MuonScaleLikelihood::kReferenceEnergy);
        if (nu * n19 >= kMinimumMuons) {
          stations.push_back({i, j, nu});
          ++added;
        }
      }
    }
    // With outer at 1500, 3000, 4500 m and so on, the earliest stop is after the shell from 3000
    // to 4500 m.
    if (added == 0 && outer > kAlwaysSearched)
      break;
  }
  // Stations were collected shell by shell. Simulate draws its random numbers in the order of this
  // list, so changing the order would give other events for the same seed.
  std::sort(stations.begin(), stations.end(),
            [](const Candidate& a, const Candidate& b) { return std::tie(a.fJ, a.fI) < std::tie(b.fJ, b.fI); });
  return stations;
}

InclinedEvent
InclinedShowerSimulator::Simulate(const double theta, const double phi, const double n19, const double threshold,
                                  RandomStream& random)
{
  CheckArguments(theta, phi, n19, threshold);
  // A lower level would cap a station's signal below the threshold, leaving it saturated but not
  // triggered, which Validate rejects.
  if (!(fOptions.fSaturation >= threshold))
    throw std::invalid_argument("inclined shower simulation: saturation level " + std::to_string(fOptions.fSaturation) +
                                " VEM is below the threshold " + std::to_string(threshold) + " VEM");
  InclinedEvent event;
  event.fTheta = theta;
  event.fPhi = phi;
  event.fThreshold = threshold;
  event.fN19True = n19;

  // Uniform in the triangle spanned by the grid axes: a point of the unit
  // square beyond the diagonal is reflected back through its centre.
  double a = random.Uniform();
  double b = random.Uniform();
  // For example (0.8, 0.6) becomes (0.2, 0.4), which puts the core at x = 0.2 · 1500 + 0.4 · 750 =
  // 600 m and y ≈ 519.6 m.
  if (a + b > 1) {
    a = 1 - a;
    b = 1 - b;
  }
  event.fCoreTrueX = a * kGridSpacing + b * kRowShiftX;
  event.fCoreTrueY = b * kRowStepY;

  for (const Candidate& c : FindStations(event.fCoreTrueX, event.fCoreTrueY, theta, phi, n19)) {
    InclinedStation station;
    station.fX = GridX(c.fI, c.fJ);
    station.fY = GridY(c.fJ);
    const double dx = station.fX - event.fCoreTrueX;
    const double dy = station.fY - event.fCoreTrueY;
    // This uniform number is used up even when it yields no muons; the signal's own draw below
    // happens only for one muon or more.
    const unsigned long muons = PoissonQuantile(n19 * c.fNu, random.Uniform());
    double muonSignal = 0;
    if (muons > 0 && fMuonSignal)
      muonSignal = fMuonSignal->Signal(muons, dx, dy, theta, phi, random);
    else if (muons > 0)
      muonSignal = SignalQuantile(*fTankResponse, random.Uniform(), theta, rPerpendicular(dx, dy, theta, phi), muons);
    // The EM part is a multiple of the muon signal, so a station without muons records 0 and
    // cannot trigger.
    const double ratio = fEM ? fEM->SignalRatio(dx, dy, 0, theta, phi) : 0;
    station.fSignal = (1 + ratio) * muonSignal;
    if (station.fSignal >= fOptions.fSaturation) {
      station.fSignal = fOptions.fSaturation;
      station.fSaturated = true;
    }
    // Tested on the capped signal: with a threshold of 3 and a level of 600 VEM, a signal of 750
    // is recorded as 600, saturated and triggered.
    station.fTriggered = station.fSignal >= threshold;
    // The first condition keeps the stream untouched when no station can be dead, so such events
    // use no extra numbers.
    if (fOptions.fDeadFraction > 0 && random.Uniform() < fOptions.fDeadFraction) {
      station.fActive = false;
      station.fSignal = 0;
      // Both flags go together, since a saturated station must also be triggered. The station
      // itself stays in the list.
      station.fTriggered = station.fSaturated = false;
    }
    event.fStations.push_back(station);
  }
  return event;
}

std::vector<InclinedEvent>
InclinedShowerSimulator::Simulate(const double theta, const double phi, const double n19, const double threshold,
                                  const std::size_t events, const std::uint64_t seed)
{
  // Each event is checked again in the other Simulate, but with events = 0 that is never called
  // and only this check rejects bad arguments.
  CheckArguments(theta, phi, n19, threshold);
  RandomStream random(seed);
  std::vector<InclinedEvent> result;
  result.reserve(events);
  // All events share one stream, so event k depends on the numbers used by those before it and
  // cannot be drawn on its own from the seed.
  for (std::size_t k = 0; k < events; ++k)
    result.push_back(Simulate(theta, phi, n19, threshold, random));
  return result;
}

}  // namespace tls
