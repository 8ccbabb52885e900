// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/Reconstruction/JointFit.h>

#include <InclinedShowers/Reconstruction/ParallelFits.h>

#include <nlopt.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>

namespace tls {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHalf = 0.5;

// The parameters are (cx, cy, u = ln N19): 1e-6 in u is 1e-6 relative in N19.
const double kULo = std::log(MuonScaleFit::kN19Min);
const double kUHi = std::log(MuonScaleFit::kN19Max);
constexpr double kCoreTolerance = 0.01;  // m
constexpr double kUTolerance = 1e-6;
// The interval's ends: the search stops when a step in u is below this.
constexpr double kEndTolerance = 1e-6;
// A maximum this close to a bound of u lies on it.
constexpr double kBoundMargin = 1e-5;
// The optimiser's box in the core around the start [m]: far beyond any
// core the data could place, it only keeps the search finite.
constexpr double kCoreBox = 1e5;
constexpr double kCoreStartStep = 100;  // m
// A maximum this far [m] from the line along the azimuth through the start
// has a mirror image worth a search of its own.
constexpr double kMirrorDistance = 10;
constexpr double kUStartStep = 0.1;
constexpr int kMaxEvaluations = 4000;
constexpr int kMaxInnerEvaluations = 1000;
// Central-difference steps of the Hessian.
constexpr double kCoreStep = 1;  // m
constexpr double kUStep = 1e-3;
constexpr double kHessianStepFraction = 0.5;
// The inner maximisations of the profile likelihood: Newton's steps with
// gradients over this fraction of the core's conditional error, until a
// step is below kInnerTolerance of it.
constexpr double kGradientStepFraction = 0.1;
constexpr double kInnerTolerance = 4e-4;
constexpr int kMaxNewtonSteps = 4;
constexpr int kHessianPasses = 5;
constexpr double kHessianStepSettled = 0.2;
// Where ln L is excluded the optimiser sees this, worse than any finite
// ln L an event can have, but finite, so that its models stay numbers.
constexpr double kExcludedValue = 1e30;
// The search of an end of the interval: at most so many profile values;
// an excess below this stands for an excluded value.
constexpr int kMaxEndSteps = 60;
constexpr double kExcludedExcess = -1e99;
// The mirror image of a maximum is searched only where ln L there is
// within this of the maximum already.
constexpr double kMirrorGate = 10;

struct Counter {
  const JointLikelihood& fLikelihood;
  unsigned long fEvaluations = 0;
  bool fSawInfinity = false;
  double operator()(const double cx, const double cy, const double u)
  {
    ++fEvaluations;
    const double v = fLikelihood.LogLikelihoodOrExcluded(cx, cy, std::exp(u));
    if (v == kInfinity)
      fSawInfinity = true;
    return std::isfinite(v) ? v : -kInfinity;
  }
};

// −ln L of NLopt's point, with the fixed u of an inner maximisation.
struct Problem {
  Counter& fCounter;
  double fFixedU = kNaN;
};

double
FullObjective(const unsigned, const double* x, double*, void* data)
{
  Problem& p = *static_cast<Problem*>(data);
  const double v = p.fCounter(x[0], x[1], x[2]);
  return std::isfinite(v) ? -v : kExcludedValue;
}

double
CoreObjective(const unsigned, const double* x, double*, void* data)
{
  Problem& p = *static_cast<Problem*>(data);
  const double v = p.fCounter(x[0], x[1], p.fFixedU);
  return std::isfinite(v) ? -v : kExcludedValue;
}

// Runs `opt` from x; false where NLopt gave up (its best point stays in x).
bool
Run(nlopt::opt& opt, std::vector<double>& x, double& minimum)
{
  try {
    const nlopt::result r = opt.optimize(x, minimum);
    return r > 0 && r != nlopt::MAXEVAL_REACHED && r != nlopt::MAXTIME_REACHED;
  } catch (const nlopt::roundoff_limited&) {
    return true;  // as close as rounding lets it come
  } catch (const std::runtime_error&) {
    return false;
  }
}

// The profile likelihood at u: the maximum over the core, from `core`,
// which it moves to the maximum found.
double
Profile(Counter& counter, const double u, std::array<double, 2>& core, const double coreStep)
{
  Problem problem{counter, u};
  nlopt::opt opt(nlopt::LN_BOBYQA, 2);
  opt.set_min_objective(CoreObjective, &problem);
  opt.set_lower_bounds({core[0] - kCoreBox, core[1] - kCoreBox});
  opt.set_upper_bounds({core[0] + kCoreBox, core[1] + kCoreBox});
  opt.set_xtol_abs(kCoreTolerance);
  opt.set_initial_step(coreStep);
  opt.set_maxeval(kMaxInnerEvaluations);
  std::vector<double> x{core[0], core[1]};
  double minimum = kExcludedValue;
  if (!Run(opt, x, minimum))
    return kNaN;
  core = {x[0], x[1]};
  return minimum < kExcludedValue ? -minimum : -kInfinity;
}

using CoreBlock = std::array<std::array<double, 2>, 2>;

// The profile likelihood at u by Newton's steps on the core with the core
// block of −H at the maximum, the gradient by central differences: near
// the maximum ln L is close to quadratic and one step lands where BOBYQA
// would, a second confirms it. NaN where the steps do not settle within
// kMaxNewtonSteps or end lower than they started (the caller then asks
// BOBYQA); `core` moves to the maximum found.
double
ProfileByNewton(Counter& counter, const double u, std::array<double, 2>& core, const CoreBlock& minusH,
                const std::array<double, 2>& h, const double tolerance)
{
  const double determinant = minusH[0][0] * minusH[1][1] - minusH[0][1] * minusH[1][0];
  if (!(determinant > 0 && minusH[0][0] > 0))
    return kNaN;
  const double start = counter(core[0], core[1], u);
  if (!std::isfinite(start))
    return kNaN;
  std::array<double, 2> c = core;
  for (int step = 0; step < kMaxNewtonSteps; ++step) {
    const double gx = (counter(c[0] + h[0], c[1], u) - counter(c[0] - h[0], c[1], u)) / (2 * h[0]);
    const double gy = (counter(c[0], c[1] + h[1], u) - counter(c[0], c[1] - h[1], u)) / (2 * h[1]);
    if (!(std::isfinite(gx) && std::isfinite(gy)))
      return kNaN;
    const double dx = (minusH[1][1] * gx - minusH[0][1] * gy) / determinant;
    const double dy = (minusH[0][0] * gy - minusH[1][0] * gx) / determinant;
    c = {c[0] + dx, c[1] + dy};
    if (std::fabs(dx) <= tolerance && std::fabs(dy) <= tolerance) {
      const double value = counter(c[0], c[1], u);
      if (!(value >= start))
        return kNaN;
      core = c;
      return value;
    }
  }
  return kNaN;
}

// The inverse of a symmetric positive definite 3×3 matrix by Cholesky;
// false where it is not positive definite.
bool
InvertPositiveDefinite(const std::array<std::array<double, 3>, 3>& a, std::array<std::array<double, 3>, 3>& inverse)
{
  std::array<std::array<double, 3>, 3> l{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      double sum = a[i][j];
      for (int k = 0; k < j; ++k)
        sum -= l[i][k] * l[j][k];
      if (i == j) {
        if (!(sum > 0))
          return false;
        l[i][i] = std::sqrt(sum);
      } else
        l[i][j] = sum / l[j][j];
    }
  // Columns of the inverse: solve L Lᵀ x = e_c.
  for (int c = 0; c < 3; ++c) {
    std::array<double, 3> y{};
    for (int i = 0; i < 3; ++i) {
      double sum = i == c ? 1 : 0;
      for (int k = 0; k < i; ++k)
        sum -= l[i][k] * y[k];
      y[i] = sum / l[i][i];
    }
    for (int i = 2; i >= 0; --i) {
      double sum = y[i];
      for (int k = i + 1; k < 3; ++k)
        sum -= l[k][i] * inverse[k][c];
      inverse[i][c] = sum / l[i][i];
    }
  }
  return true;
}

std::array<std::array<double, 3>, 3>
MinusHessian(Counter& counter, const std::vector<double>& x, const double f0, const std::array<double, 3>& h)
{
  const auto at = [&](const std::array<double, 3>& d) { return counter(x[0] + d[0], x[1] + d[1], x[2] + d[2]); };
  std::array<std::array<double, 3>, 3> minusH{};
  for (int i = 0; i < 3; ++i) {
    std::array<double, 3> d{};
    d[i] = h[i];
    const double plus = at(d);
    d[i] = -h[i];
    const double minus = at(d);
    minusH[i][i] = -(plus - 2 * f0 + minus) / (h[i] * h[i]);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = i + 1; j < 3; ++j) {
      std::array<double, 3> d{};
      double sum = 0;
      for (const int si : {1, -1})
        for (const int sj : {1, -1}) {
          d[i] = si * h[i];
          d[j] = sj * h[j];
          sum += si * sj * at(d);
        }
      minusH[i][j] = minusH[j][i] = -sum / (4 * h[i] * h[j]);
    }
  return minusH;
}

const InclinedStation&
LoudestStation(const InclinedEvent& event)
{
  const InclinedStation* loudest = nullptr;
  for (const InclinedStation& s : event.fStations)
    if (s.fActive && s.fTriggered && (!loudest || s.fSignal > loudest->fSignal))
      loudest = &s;
  return *loudest;
}

double
NearestTriggered(const InclinedEvent& event, const double cx, const double cy)
{
  double nearest = kInfinity;
  for (const InclinedStation& s : event.fStations)
    if (s.fActive && s.fTriggered)
      nearest = std::min(nearest, std::hypot(s.fX - cx, s.fY - cy));
  return nearest;
}

}  // namespace

MuonScaleFit
FitCoreAndMuonScale(const JointLikelihood& likelihood)
{
  const InclinedEvent& event = likelihood.GetEvent();
  MuonScaleFit fit;
  for (const InclinedStation& s : event.fStations)
    fit.fStations += s.fActive;
  Counter counter{likelihood};
  const auto finish = [&](const MuonScaleFit::EStatus status) {
    fit.fStatus = status;
    fit.fConverged = status == MuonScaleFit::eConverged;
    fit.fEvaluations += counter.fEvaluations;
    return fit;
  };
  if (CountTriggered(event) < kMinimumTriggered || !std::isfinite(likelihood.GetStartX()))
    return finish(MuonScaleFit::eTooFewStations);

  // The start: N19 of the fixed-core fit at the starting core.
  const double startX = likelihood.GetStartX();
  const double startY = likelihood.GetStartY();
  const MuonScaleFit fixed = FindMuonScaleMaximum(likelihood.AtCore(startX, startY));
  fit.fEvaluations = fixed.fEvaluations;
  const double startN19 = std::isfinite(fixed.fN19) ? fixed.fN19 : 1.;

  Problem problem{counter};
  nlopt::opt opt(nlopt::LN_BOBYQA, 3);
  opt.set_min_objective(FullObjective, &problem);
  opt.set_lower_bounds({startX - kCoreBox, startY - kCoreBox, kULo});
  opt.set_upper_bounds({startX + kCoreBox, startY + kCoreBox, kUHi});
  opt.set_xtol_abs({kCoreTolerance, kCoreTolerance, kUTolerance});
  opt.set_initial_step({kCoreStartStep, kCoreStartStep, kUStartStep});
  opt.set_maxeval(kMaxEvaluations);
  std::vector<double> x{startX, startY, std::clamp(std::log(startN19), kULo, kUHi)};
  double minimum = kExcludedValue;
  bool ran = Run(opt, x, minimum);
  // Stations in a line along the shower's azimuth see a core at distance d
  // on either side of it alike: ln L has a second maximum at the mirror
  // image of the first across the line along the azimuth through the
  // station of the largest signal, told apart only by the other stations.
  // A second search from there keeps the better of the two.
  const double nx = -std::sin(event.fPhi);
  const double ny = std::cos(event.fPhi);
  const InclinedStation& loudest = LoudestStation(event);
  const double across = (x[0] - loudest.fX) * nx + (x[1] - loudest.fY) * ny;
  if (ran && std::fabs(across) > kMirrorDistance) {
    std::vector<double> mirror{x[0] - 2 * across * nx, x[1] - 2 * across * ny, x[2]};
    double mirrorMinimum = kExcludedValue;
    if (-counter(mirror[0], mirror[1], mirror[2]) < minimum + kMirrorGate && Run(opt, mirror, mirrorMinimum) &&
        mirrorMinimum < minimum) {
      x = mirror;
      minimum = mirrorMinimum;
    }
  }
  fit.fCoreX = x[0];
  fit.fCoreY = x[1];
  fit.fN19 = std::exp(x[2]);
  fit.fLogLikelihood = minimum < kExcludedValue ? -minimum : -kInfinity;
  if (counter.fSawInfinity || !std::isfinite(fit.fLogLikelihood))
    return finish(MuonScaleFit::eNotFinite);
  if (!ran)
    return finish(MuonScaleFit::eNoConvergence);
  if (x[2] <= kULo + kBoundMargin)
    return finish(MuonScaleFit::eAtLowerBound);
  if (x[2] >= kUHi - kBoundMargin)
    return finish(MuonScaleFit::eAtUpperBound);
  if (NearestTriggered(event, fit.fCoreX, fit.fCoreY) > kMaximumCoreDistance)
    return finish(MuonScaleFit::eCoreFarAway);

  // −H in (cx, cy, u) by central differences: first with small steps,
  // then again with steps of kHessianStepFraction of the errors that gave,
  // so that the curvature is that of the scale the errors describe, not of
  // the last metre (where ln L of a station near the core has a cusp).
  const double f0 = fit.fLogLikelihood;
  std::array<std::array<double, 3>, 3> covU{};
  std::array<double, 3> h{kCoreStep, kCoreStep, kUStep};
  bool measured = false;
  CoreBlock coreBlock{};
  for (int pass = 0; pass < kHessianPasses; ++pass) {
    std::array<std::array<double, 3>, 3> inverse{};
    // Where the wider steps reach beyond the quadratic part, the last
    // covariance that was one stays.
    const std::array<std::array<double, 3>, 3> minusH = MinusHessian(counter, x, f0, h);
    if (!InvertPositiveDefinite(minusH, inverse))
      break;
    covU = inverse;
    coreBlock = {{{minusH[0][0], minusH[0][1]}, {minusH[1][0], minusH[1][1]}}};
    measured = true;
    bool settled = true;
    for (int k = 0; k < 3; ++k) {
      const double next = std::max(k < 2 ? kCoreStep : kUStep, kHessianStepFraction * std::sqrt(covU[k][k]));
      settled = settled && std::fabs(next - h[k]) <= kHessianStepSettled * h[k];
      h[k] = next;
    }
    if (settled)
      break;
  }
  if (!measured)
    return finish(MuonScaleFit::eNoCovariance);
  // From u = ln N19 to N19: at the maximum ∂lnL/∂u = 0, so the Hessian in
  // N19 is that in u over N19 (per N19 index); the core block of the
  // inverse is the same in either.
  fit.fCoreCovXX = covU[0][0];
  fit.fCoreCovXY = covU[0][1];
  fit.fCoreCovYY = covU[1][1];

  // The profile interval, side by side: from the maximum outwards, first
  // guess one standard deviation away, the core predicted along the
  // covariance and refitted at each u.
  const double sigmaU = std::sqrt(covU[2][2]);
  const std::array<double, 2> slope{covU[0][2] / covU[2][2], covU[1][2] / covU[2][2]};
  const double conditional =
      std::sqrt(std::max(1., std::min(covU[0][0] - slope[0] * covU[0][2], covU[1][1] - slope[1] * covU[1][2])));
  const double coreStep = std::max(1., 0.5 * conditional);
  const std::array<double, 2> coreGradientStep{std::max(kCoreTolerance, kGradientStepFraction * conditional),
                                               std::max(kCoreTolerance, kGradientStepFraction * conditional)};
  // The inner maxima need their value, not their place: a core
  // kInnerTolerance of its conditional error away lowers ln L by ~1e-7.
  const double innerTolerance = std::max(kCoreTolerance, kInnerTolerance * conditional);
  const double level = f0 - kHalf;
  double ends[2];
  for (int side = 0; side < 2; ++side) {
    const double sign = side == 0 ? -1 : 1;
    const double bound = side == 0 ? kULo : kUHi;
    std::array<double, 2> lastCore{x[0], x[1]};
    double lastU = x[2];
    const auto excess = [&](const double u) {
      std::array<double, 2> core{lastCore[0] + slope[0] * (u - lastU), lastCore[1] + slope[1] * (u - lastU)};
      double v = ProfileByNewton(counter, u, core, coreBlock, coreGradientStep, innerTolerance);
      if (std::isnan(v))
        v = Profile(counter, u, core, coreStep);
      if (std::isfinite(v)) {
        lastCore = core;
        lastU = u;
      }
      return std::isfinite(v) ? v - level : -1e100;
    };
    // The crossing of ln L_p with the level: a first guess one standard
    // deviation out, then the parabola through the maximum and that guess,
    // then secants of the last two points, kept inside the bracket once
    // both sides are known (by bisection where a secant leaves it), until
    // a step is below the tolerance.
    double inside = x[2];
    double outside = kNaN;
    double previous = x[2];
    double previousValue = kHalf;
    double u = std::clamp(x[2] + sign * sigmaU, kULo, kUHi);
    double value = excess(u);
    double end = kNaN;
    for (int i = 0; i < kMaxEndSteps; ++i) {
      if (value >= 0) {
        if (u == bound)
          break;
        inside = u;
      } else
        outside = u;
      double next;
      if (i == 0 && value < kHalf && value > kExcludedExcess)
        next = x[2] + sign * std::fabs(u - x[2]) * std::sqrt(kHalf / (kHalf - value));
      else if (value > kExcludedExcess && previousValue > kExcludedExcess && value != previousValue)
        next = u - value * (u - previous) / (value - previousValue);
      else
        next = std::isnan(outside) ? x[2] + 2 * (u - x[2]) : 0.5 * (inside + outside);
      if (std::isnan(outside) ? sign * (next - inside) <= 0
                              : !(std::min(inside, outside) < next && next < std::max(inside, outside)))
        next = std::isnan(outside) ? x[2] + 2 * (inside - x[2]) : 0.5 * (inside + outside);
      next = std::clamp(next, kULo, kUHi);
      if (std::fabs(next - u) <= kEndTolerance) {
        end = next;
        break;
      }
      previous = u;
      previousValue = value;
      u = next;
      value = excess(u);
    }
    if (std::isnan(end)) {
      fit.fLower = fit.fUpper = kNaN;
      return finish(MuonScaleFit::eNoInterval);
    }
    ends[side] = std::exp(end);
  }
  fit.SetInterval(ends[0], ends[1]);
  if (counter.fSawInfinity)
    return finish(MuonScaleFit::eNotFinite);
  return finish(MuonScaleFit::eConverged);
}

MuonScaleFit
FitCoreAndMuonScale(const InclinedEvent& event, const VTankResponse& tankResponse, VMuonProfile& muonProfile,
                    VEMComponent* const em)
{
  return FitCoreAndMuonScale(JointLikelihood(event, tankResponse, muonProfile, em));
}

std::vector<MuonScaleFit>
FitCoresAndMuonScales(const std::vector<InclinedEvent>& events, const VTankResponse& tankResponse,
                      VMuonProfile& muonProfile, VEMComponent* const em, const unsigned threads)
{
  std::mutex modelLock;
  std::vector<JointLikelihood> likelihoods;
  likelihoods.reserve(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    try {
      likelihoods.emplace_back(events[i], tankResponse, muonProfile, em, &modelLock);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("event " + std::to_string(i) + ": " + e.what());
    }
  }
  std::vector<MuonScaleFit> fits(events.size());
  detail::ForEachInParallel(events.size(), threads, [&](const std::size_t i) {
    try {
      fits[i] = FitCoreAndMuonScale(likelihoods[i]);
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument("event " + std::to_string(i) + ": " + e.what());
    }
  });
  return fits;
}

}  // namespace tls
