// The Poisson folds: which muon numbers they visit, in which order, where
// they stop, and what they sum to.

#include <tls/VTankResponse.h>
#include <utl/MathFunctions.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/math/special_functions/gamma.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// Records the muon numbers it is asked for; answers with simple laws whose
// folds are known in closed form.
class RecordingModel : public tls::VTankResponse {
 public:
  double PDF(double, double, double, const unsigned long muons) const override
  {
    fVisited.push_back(muons);
    return fPDF;
  }
  double CDF(double threshold, double, double, const unsigned long muons) const override
  {
    fVisited.push_back(muons);
    return threshold >= muons ? 1 : 0;  // signal = n exactly
  }
  double Mean(double, double, const unsigned long muons) const override
  {
    fVisited.push_back(muons);
    return 2. * muons;
  }
  double StDev(double, double, const unsigned long muons) const override { return std::sqrt(double(muons)); }
  double GetThetaMin() const override { return 0; }
  double GetThetaMax() const override { return 1; }
  double GetRadiusMin() const override { return 0; }
  double GetRadiusMax() const override { return 1; }

  double fPDF = 1;
  mutable std::vector<unsigned long> fVisited;
};

TEST(PoissonFold, OutwardWalkVisitsUpwardTermFirst)
{
  RecordingModel model;
  model.PoissonConvolvedPDF(1, 0, 0, 2.7);
  // Each step adds n above then n below; after n = 1 only upward terms.
  ASSERT_GE(model.fVisited.size(), 6u);
  EXPECT_THAT(std::vector<unsigned long>(model.fVisited.begin(), model.fVisited.begin() + 6),
              ElementsAre(3, 2, 4, 1, 5, 6));
}

TEST(PoissonFold, MeanBelowOneWalksUpwardFromOne)
{
  RecordingModel model;
  model.PoissonConvolvedPDF(1, 0, 0, 0.4);
  ASSERT_GE(model.fVisited.size(), 5u);
  EXPECT_THAT(std::vector<unsigned long>(model.fVisited.begin(), model.fVisited.begin() + 5),
              ElementsAre(1, 2, 3, 4, 5));
  EXPECT_EQ(std::count(model.fVisited.begin(), model.fVisited.end(), 0ul), 0);
}

TEST(PoissonFold, ZeroDensityRunsTheFullThousandSteps)
{
  RecordingModel model;
  model.fPDF = 0;
  EXPECT_EQ(model.PoissonConvolvedPDF(1, 0, 0, 50.5), 0);
  // 1000 upward terms (51 … 1050) and 50 downward ones (50 … 1).
  EXPECT_EQ(model.fVisited.size(), 1050u);
  EXPECT_EQ(model.fVisited.front(), 51u);
  EXPECT_EQ(*std::max_element(model.fVisited.begin(), model.fVisited.end()), 1050u);
}

TEST(PoissonFold, ZeroMeanRunsAllStepsAndGivesZero)
{
  RecordingModel model;
  EXPECT_EQ(model.PoissonConvolvedPDF(1, 0, 0, 0), 0);
  EXPECT_EQ(model.fVisited.size(), 1000u);
}

TEST(PoissonFold, StopsOnceAStepFallsBelowTheRelativeTolerance)
{
  RecordingModel model;
  const double mu = 3;
  const double folded = model.PoissonConvolvedPDF(1, 0, 0, mu);
  // With PDF = 1 the fold is the Poisson mass above zero.
  EXPECT_NEAR(folded, 1 - std::exp(-mu), 1e-9);
  // Replay the walk to find where the rule stops it.
  double sum = 0, term = 0;
  unsigned long up = 3, down = 3;
  int steps = 0;
  for (; steps < 1000 && (steps < 5 || term >= 1e-10 * sum); ++steps) {
    term = utl::PoissonPDF(++up, mu);
    if (down > 0)
      term += utl::PoissonPDF(down--, mu);
    sum += term;
  }
  EXPECT_LT(steps, 40);
  EXPECT_EQ(folded, sum);
}

TEST(PoissonFold, UpwardCdfStartsAtOneAndGoesOnWhereNineHundredNinetyNineCutsIt)
{
  RecordingModel model;
  // Threshold below every n ≥ 1: each term is 0, so the first five run and
  // the rule 0 ≥ 1e-10·P(0) stops the walk right after.
  EXPECT_EQ(model.PoissonConvolvedCDF(0.5, 0, 0, 2, false), std::exp(-2.));
  EXPECT_THAT(model.fVisited, ElementsAre(1, 2, 3, 4));

  model.fVisited.clear();
  // Weights grow all the way to n = 999, where the walk used to end with a
  // sum of 0: it goes on from the first muon number of non-zero weight,
  // skipping those that would each add exactly 0, up past the mode.
  const double below = model.PoissonConvolvedCDF(1e9, 0, 0, 2000, false);
  EXPECT_NEAR(below, 1, 1e-9);
  ASSERT_GT(model.fVisited.size(), 999u);
  EXPECT_THAT(std::vector<unsigned long>(model.fVisited.begin(), model.fVisited.begin() + 999), ElementsAreArray([] {
                std::vector<unsigned long> n(999);
                std::iota(n.begin(), n.end(), 1ul);
                return n;
              }()));
  EXPECT_EQ(model.fVisited[999], 1000u);
  EXPECT_GT(model.fVisited.back(), 2000u + 5 * 45u);
}

TEST(PoissonFold, CdfAndComplementAddUpToOne)
{
  RecordingModel model;
  for (const double mu : {0.3, 2.7, 17.0, 120.0})
    for (const double threshold : {0.5, 3.5, 20.5}) {
      const double below = model.PoissonConvolvedCDF(threshold, 0, 0, mu, false);
      const double above = model.PoissonConvolvedCDF(threshold, 0, 0, mu, true);
      EXPECT_NEAR(below + above, 1, 1e-9) << "mu " << mu << " threshold " << threshold;
    }
}

TEST(PoissonFold, ComplementWalksOutwardsFromTheMean)
{
  RecordingModel model;
  model.PoissonConvolvedCDF(1.5, 0, 0, 2.7, true);
  ASSERT_GE(model.fVisited.size(), 5u);
  EXPECT_THAT(std::vector<unsigned long>(model.fVisited.begin(), model.fVisited.begin() + 5),
              ElementsAre(3, 2, 4, 1, 5));
}

TEST(PoissonFold, MeanAndSpreadOfTheCompoundDistribution)
{
  // Signal of n muons: mean 2n, variance n. Over Poisson(μ): mean 2μ,
  // variance E[n] + Var[2n] = μ + 4μ.
  RecordingModel model;
  for (const double mu : {0.8, 5.0, 60.0}) {
    double mean = 0, stDev = 0;
    model.PoissonConvolvedMeanAndStDev(mean, stDev, 0, 0, mu);
    EXPECT_NEAR(mean, 2 * mu, 1e-8 * mu) << mu;
    EXPECT_NEAR(stDev, std::sqrt(5 * mu), 1e-6 * mu) << mu;
  }
}

TEST(PoissonFold, MeanAndSpreadAskForMeanBeforeStDev)
{
  class OrderModel : public RecordingModel {
   public:
    double StDev(double, double, const unsigned long muons) const override
    {
      fVisited.push_back(1000000 + muons);
      return 1;
    }
  } model;
  double mean = 0, stDev = 0;
  model.PoissonConvolvedMeanAndStDev(mean, stDev, 0, 0, 1.2);
  ASSERT_GE(model.fVisited.size(), 4u);
  EXPECT_THAT(std::vector<unsigned long>(model.fVisited.begin(), model.fVisited.begin() + 4),
              ElementsAre(2, 1000002, 1, 1000001));
}

TEST(PoissonFold, NegativeOrNanMeanGivesNan)
{
  RecordingModel model;
  EXPECT_TRUE(std::isnan(model.PoissonConvolvedPDF(1, 0, 0, -1)));
  EXPECT_TRUE(std::isnan(model.PoissonConvolvedCDF(1, 0, 0, -1, false)));
  EXPECT_TRUE(std::isnan(model.PoissonConvolvedCDF(1, 0, 0, NAN, true)));
  double mean = 0, stDev = 0;
  model.PoissonConvolvedMeanAndStDev(mean, stDev, 0, 0, -0.5);
  EXPECT_TRUE(std::isnan(mean));
  EXPECT_TRUE(std::isnan(stDev));
  EXPECT_TRUE(model.fVisited.empty());
}

TEST(PoissonFold, UpwardCdfOfZeroMeanIsOne)
{
  RecordingModel model;
  EXPECT_EQ(model.PoissonConvolvedCDF(0.5, 0, 0, 0, false), 1);  // P(0; 0) = 1
}

// A Gaussian signal of mean n and variance 0.25 n per muon number n: the
// folds at large means, where the walks' caps used to cut them, against
// sums over every muon number of non-zero weight.
class GaussianModel : public tls::VTankResponse {
 public:
  double PDF(const double s, double, double, const unsigned long n) const override
  {
    return utl::NormalPDF(s, double(n), Width(n));
  }
  double CDF(const double s, double, double, const unsigned long n) const override
  {
    return utl::NormalCDF(s, double(n), Width(n));
  }
  double Mean(double, double, const unsigned long n) const override { return double(n); }
  double StDev(double, double, const unsigned long n) const override { return Width(n); }
  double GetThetaMin() const override { return 0; }
  double GetThetaMax() const override { return 1; }
  double GetRadiusMin() const override { return 0; }
  double GetRadiusMax() const override { return 1; }
  static double Width(const unsigned long n) { return 0.5 * std::sqrt(double(n)); }
};

// Σ f(n) P(n; μ) over n = 0 … μ + 60 √μ + 100, the weights by Boost's
// derivative of the regularised gamma function, in long double.
template <class F>
long double
DirectSum(const double mu, const F& f)
{
  long double sum = 0;
  const auto last = static_cast<unsigned long>(mu + 60 * std::sqrt(mu) + 100);
  for (unsigned long n = 0; n <= last; ++n)
    sum += static_cast<long double>(f(n)) * boost::math::gamma_p_derivative(n + 1., mu);
  return sum;
}

struct LargeMeanCase {
  double fMu;
  double fOffset;  // signal or threshold, in folded standard deviations from the folded mean
  // The outward walks that end before their cap keep the 1e-10 stop rule,
  // whose truncation grows with the width of the summed mass (about
  // 1e-10 σ/6 for a width σ): 1.6e-9 where the summand is flat over the
  // Poisson mass at a mean of 10^4, 2.2e-9 for the density at 10^5, whose
  // product with the weights is narrow enough to end within the cap.
  // Where the cap cut a walk, the continued walk leaves ~2e-11, the
  // rounding of the weights' exponent (n ln μ − μ − ln Γ(n + 1) ~ 10^6).
  double fTolerance;
};

class PoissonFoldAtLargeMeans : public testing::TestWithParam<LargeMeanCase> {};

TEST_P(PoissonFoldAtLargeMeans, EqualsTheDirectSum)
{
  const LargeMeanCase c = GetParam();
  const GaussianModel model;
  const double mu = c.fMu;
  const double s = mu + c.fOffset * std::sqrt(1.25 * mu);  // folded variance μ + 0.25 μ
  const auto pdf = [&](const unsigned long n) { return n ? model.PDF(s, 0, 0, n) : 0.; };
  const auto cdf = [&](const unsigned long n) { return n ? model.CDF(s, 0, 0, n) : 1.; };
  const long double pdfSum = DirectSum(mu, pdf);
  const long double belowSum = DirectSum(mu, cdf);
  const long double aboveSum = DirectSum(mu, [&](const unsigned long n) { return 1 - cdf(n); });
  const long double firstSum = DirectSum(mu, [&](const unsigned long n) { return double(n); });
  const long double secondSum = DirectSum(mu, [&](const unsigned long n) { return n * (n + 0.25); });

  const double folded = model.PoissonConvolvedPDF(s, 0, 0, mu);
  const double below = model.PoissonConvolvedCDF(s, 0, 0, mu, false);
  const double above = model.PoissonConvolvedCDF(s, 0, 0, mu, true);
  double mean = 0, stDev = 0;
  model.PoissonConvolvedMeanAndStDev(mean, stDev, 0, 0, mu);
  const auto relative = [](const double x, const long double reference) {
    return static_cast<double>(std::fabs((x - reference) / reference));
  };
  EXPECT_LT(relative(folded, pdfSum), c.fTolerance);
  EXPECT_LT(relative(below, belowSum), c.fTolerance);
  EXPECT_LT(relative(above, aboveSum), c.fTolerance);
  EXPECT_NEAR(below + above, 1, c.fTolerance);
  EXPECT_LT(relative(mean, firstSum), c.fTolerance);
  // The variance is S2 − S1², a difference of numbers μ times larger than
  // it: the relative error of the sums comes back μ times larger.
  const long double variance = secondSum - firstSum * firstSum;
  EXPECT_LT(relative(stDev * stDev, variance), c.fTolerance * mu);
}

INSTANTIATE_TEST_SUITE_P(Means, PoissonFoldAtLargeMeans,
                         testing::Values(LargeMeanCase{1e3, 0, 1e-9}, LargeMeanCase{1e3, -2, 1e-9},
                                         LargeMeanCase{1e3, 2.5, 1e-9}, LargeMeanCase{1e4, 0, 2e-9},
                                         LargeMeanCase{1e4, -2, 2e-9}, LargeMeanCase{1e4, 2.5, 2e-9},
                                         LargeMeanCase{1e5, 0, 2.5e-9}, LargeMeanCase{1e5, -2, 1e-9},
                                         LargeMeanCase{1e5, 2.5, 1e-9}));

}  // namespace
