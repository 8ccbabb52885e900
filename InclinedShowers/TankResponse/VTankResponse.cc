// SPDX-License-Identifier: BSD-3-Clause
#include <tls/VTankResponse.h>

#include <utl/MathFunctions.h>

#include <limits>

namespace tls {

namespace {

constexpr int kMinSteps = 5;
constexpr int kMaxSteps = 1000;
constexpr unsigned long kMinUpwardTerms = 5;
constexpr unsigned long kMaxUpwardMuons = 1000;
constexpr double kRelativeStop = 1e-10;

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
// below kRelativeStop of the running sum. n = 0 is never visited.
template <class Sum, class Summand>
Sum
WalkOutwards(const double mu, const Summand& summand)
{
  unsigned long nDown = static_cast<unsigned long>(mu);
  unsigned long nUp = nDown + 1;
  Sum sum{};
  Sum term{};
  for (int k = 0; k < kMaxSteps && (k < kMinSteps || Lead(term) >= kRelativeStop * Lead(sum)); ++k) {
    term = summand(nUp) * utl::PoissonPDF(nUp, mu);
    ++nUp;
    if (nDown > 0) {
      term += summand(nDown) * utl::PoissonPDF(nDown, mu);
      --nDown;
    }
    sum += term;
  }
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
  for (unsigned long n = 1; n < kMaxUpwardMuons && (n < kMinUpwardTerms || term >= kRelativeStop * sum); ++n) {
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
