#include <tls/VTankResponse.h>

#include <utl/MathFunctions.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tls {

namespace {

constexpr int kMinSteps = 5;
constexpr int kMaxSteps = 1000;
constexpr unsigned long kMinUpwardTerms = 5;
constexpr unsigned long kMaxUpwardMuons = 1000;
constexpr double kRelativeStop = 1e-10;

// Where a walk was cut by its cap while its stop rule still asked for more
// (means of about 1000 and above), it goes on. Its sum is then accurate to
// far below the stop rule's own truncation: a step must fall below this
// fraction of the sum, divided by the mean, so that the variance of the
// moments' walk (S2 − S1², a difference of numbers ~mean times larger)
// keeps its digits too.
constexpr double kContinuedStop = 1e-17;
// A weight whose logarithm is below this is 0 in double precision (the
// smallest subnormal is e^-744.4): the continued walks end where both
// sides have passed it.
constexpr double kLogWeightFloor = -750;

// Means the walks can start from: the truncation to a muon count below
// must be representable.
bool
IsFoldableMean(const double mu)
{
  return mu >= 0 && mu < 1e18;
}

// First and second moment summed side by side.
struct Moments {
  double fFirst = 0;
  double fSecond = 0;
  Moments operator*(const double weight) const { return {fFirst * weight, fSecond * weight}; }
  Moments& operator+=(const Moments& other)
  {
    fFirst += other.fFirst;
    fSecond += other.fSecond;
    return *this;
  }
};

// The muon numbers in [first, last] are those whose Poisson weight for the
// mean mu is not 0 in double precision; first > last when there are none.
struct WeightRange {
  unsigned long fFirst = 1;
  unsigned long fLast = 0;
};

WeightRange
NonZeroWeights(const double mu)
{
  const auto alive = [mu](const unsigned long n) { return utl::LogPoissonPDF(n, mu) > kLogWeightFloor; };
  const unsigned long mode = static_cast<unsigned long>(mu);
  if (!alive(mode))
    return {};
  // ln P is concave in n: bisect each side of the mode for the last alive n.
  unsigned long dead = mode + 1;
  while (alive(dead))
    dead = mode + 2 * (dead - mode);
  unsigned long good = mode;
  while (dead - good > 1) {
    const unsigned long mid = good + (dead - good) / 2;
    (alive(mid) ? good : dead) = mid;
  }
  WeightRange range;
  range.fLast = good;
  if (alive(0)) {
    range.fFirst = 0;
    return range;
  }
  unsigned long low = 0;      // dead
  unsigned long high = mode;  // alive
  while (high - low > 1) {
    const unsigned long mid = low + (high - low) / 2;
    (alive(mid) ? high : low) = mid;
  }
  range.fFirst = high;
  return range;
}

double
Lead(const double value)
{
  return value;
}

double
Lead(const Moments& moments)
{
  return moments.fFirst;
}

// The outward walk: starting at the mean, each step adds the term one muon
// number above and (while it stays above zero) one below, upward first, so
// the largest Poisson weights come first. At least kMinSteps, at most
// kMaxSteps steps; afterwards it stops once a step's contribution falls
// below kRelativeStop of the running sum. n = 0 is never visited. A walk
// that reaches kMaxSteps while its stop rule still holds goes on from
// there, step by step alike, until a step falls below the continued stop
// rule or both sides have left the muon numbers of non-zero weight: so
// every walk that ends within kMaxSteps gives what it always gave, and
// only sums that the cap would have cut short change.
template <class Sum, class Summand>
Sum
WalkOutwards(const double mu, const Summand& summand)
{
  unsigned long nDown = static_cast<unsigned long>(mu);
  unsigned long nUp = nDown + 1;
  Sum sum{};
  Sum term{};
  const auto step = [&] {
    term = summand(nUp) * utl::PoissonPDF(nUp, mu);
    ++nUp;
    if (nDown > 0) {
      term += summand(nDown) * utl::PoissonPDF(nDown, mu);
      --nDown;
    }
    sum += term;
  };
  int k = 0;
  for (; k < kMaxSteps && (k < kMinSteps || Lead(term) >= kRelativeStop * Lead(sum)); ++k)
    step();
  if (k < kMaxSteps || !(Lead(term) >= kRelativeStop * Lead(sum)))
    return sum;

  if (mu > VTankResponse::kMaxFoldedMeanMuons)
    return sum * std::numeric_limits<double>::quiet_NaN();
  const WeightRange weights = NonZeroWeights(mu);
  const double stop = kContinuedStop / std::max(1., mu);
  while ((nUp <= weights.fLast || (nDown > 0 && nDown >= weights.fFirst)) && Lead(term) >= stop * Lead(sum))
    step();
  return sum;
}

}  // namespace

double
VTankResponse::PoissonConvolvedPDF(const double signal, const double theta, const double r, const double muons) const
{
  if (!IsFoldableMean(muons))
    return std::numeric_limits<double>::quiet_NaN();
  return WalkOutwards<double>(muons, [&](const unsigned long n) { return PDF(signal, theta, r, n); });
}

double
VTankResponse::PoissonConvolvedCDF(const double sThreshold, const double theta, const double r, const double muons,
                                   const bool complement) const
{
  if (!IsFoldableMean(muons))
    return std::numeric_limits<double>::quiet_NaN();
  if (complement)
    return WalkOutwards<double>(muons, [&](const unsigned long n) { return 1 - CDF(sThreshold, theta, r, n); });

  // Zero muons give zero signal, below any threshold: weight 1.
  double sum = utl::PoissonPDF(0, muons);
  double term = 0;
  unsigned long n = 1;
  for (; n < kMaxUpwardMuons && (n < kMinUpwardTerms || term >= kRelativeStop * sum); ++n) {
    term = CDF(sThreshold, theta, r, n) * utl::PoissonPDF(n, muons);
    sum += term;
  }
  if (n < kMaxUpwardMuons || !(term >= kRelativeStop * sum))
    return sum;

  // Cut at n = 999 while the sum still grew (a mean near 1000 or above):
  // it goes on upwards. The muon numbers below the first non-zero weight
  // would each add exactly 0, so the walk skips them.
  if (muons > VTankResponse::kMaxFoldedMeanMuons)
    return std::numeric_limits<double>::quiet_NaN();
  const WeightRange weights = NonZeroWeights(muons);
  const double stop = kContinuedStop / std::max(1., muons);
  for (n = std::max(n, weights.fFirst); n <= weights.fLast && term >= stop * sum; ++n) {
    term = CDF(sThreshold, theta, r, n) * utl::PoissonPDF(n, muons);
    sum += term;
  }
  return sum;
}

void
VTankResponse::PoissonConvolvedMeanAndStDev(double& mean, double& stDev, const double theta, const double r,
                                            const double muons) const
{
  if (!IsFoldableMean(muons)) {
    mean = stDev = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const Moments sums = WalkOutwards<Moments>(muons, [&](const unsigned long n) {
    const double m = Mean(theta, r, n);
    const double s = StDev(theta, r, n);
    return Moments{m, m * m + s * s};
  });
  mean = sums.fFirst;
  stDev = std::sqrt(sums.fSecond - sums.fFirst * sums.fFirst);
}

}  // namespace tls
