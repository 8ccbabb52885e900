/*
 * Checks the table of signal densities that is built from single-muon histograms at fifteen zenith
 * angles. Most tests write a small ROOT file through the fixture, load it with standard output
 * captured, and compare the answers with values worked out from the stored densities. Loading
 * convolves each histogram with itself for up to nine muons and then fits laws for mean and
 * spread; queries pick the neighbouring angles and interpolate between them. Further tests cover
 * damaged or unusable input, where loading must throw and name the file or histogram. Comparisons
 * marked as bit for bit also fix the order of the arithmetic.
 */
#include <InclinedShowers/TankResponse/Skelmar/SkelmarTable.h>
#include <utl/NoDataForModelException.h>
#include <utl/NonExistentComponentException.h>
#include <utl/Units.h>

#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>
#include <RootIO/Writer.h>

#include <reference/InclinedShowers/TankResponse/Skelmar/PlainConvolution.h>

#include <gtest/gtest.h>

#include <type_traits>

#include <cmath>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "SkelmarFixture.h"

namespace {

using SkelmarTankResponseNS::SkelmarTable;

using skelmartest::Contents;

// Serves as an open integration limit: a moment from −kHuge to kHuge covers the whole density.
constexpr double kHuge = std::numeric_limits<double>::max();

// Captures standard output while alive.
class CapturedOutput {
 public:
  // Setting the new buffer returns the old one, which the destructor restores. fStream has to be
  // declared before fOld, because its buffer is used in this initialiser.
  CapturedOutput() : fOld(std::cout.rdbuf(fStream.rdbuf())) {}
  ~CapturedOutput() { std::cout.rdbuf(fOld); }
  std::string Text() const { return fStream.str(); }

 private:
  std::ostringstream fStream;
  std::streambuf* fOld;
};

// Four bins on [0, 4): 1, a, 1, 1 with a growing with the angle (1 at 60°),
// so that neighbouring angles differ.
Contents
Small(const int degrees)
{
  // The second bin is 2 at 64° and 8 at 88°, so an answer taken from the wrong angle shows.
  return {1, 1 + (degrees - 60) / 4., 1, 1};
}

std::string
WriteSmall()
{
  const std::string path = skelmartest::TempPath("small.root");
  skelmartest::WriteSkelmarFile(path, skelmartest::AllAngles(Small), 0, 4);
  return path;
}

SkelmarTable
LoadSmall()
{
  const std::string path = WriteSmall();
  // Keeps the progress line out of the test output; the old buffer returns once the table is
  // built.
  const CapturedOutput quiet;
  return SkelmarTable(path);
}

TEST(SkelmarTable, LoadsFifteenAnglesOnBinCentreGrid)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::InternalTable& items = table.GetTable();
  ASSERT_EQ(items.size(), 15u);
  for (int k = 0; k < 15; ++k)
    EXPECT_EQ(items[k].theta, (60 + 2 * k) * utl::degree);
  // Four unit bins on [0, 4) put the grid points at the centres 0.5, 1.5, 2.5 and 3.5, not at the
  // bin edges.
  const tls::TabulatedPDF& density = items[0].GetTPF(1);
  ASSERT_EQ(density.Size(), 4u);
  EXPECT_EQ(density.GetX(0), 0.5);
  EXPECT_EQ(density.GetX(3), 3.5);
  EXPECT_EQ(table.GetTableLimit(), 9);
  EXPECT_EQ(table.GetThetaMinDeg(), 60);
  EXPECT_EQ(table.GetThetaMaxDeg(), 88);
}

TEST(SkelmarTable, ConvolutionsAreTruncatedToHistogramRange)
{
  // At 60° the single-muon contents are 1, 1, 1, 1, so n muons give the
  // binomial coefficients C(i + n − 1, n − 1) in the first four bins.
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::TableItem& item = table.GetTable()[0];
  const struct {
    int muons;
    // The full two-muon convolution is 1, 2, 3, 4, 3, 2, 1. Only the first four bins are kept, and
    // these are normalised by their own sum of 10, so the cut-off part is not accounted for. The
    // last case ends with C(11, 8) = 165.
    Contents contents;
  } cases[] = {{1, {1, 1, 1, 1}}, {2, {1, 2, 3, 4}}, {3, {1, 3, 6, 10}}, {9, {1, 9, 45, 165}}};
  for (const auto& c : cases) {
    const tls::TabulatedPDF expected(0.5, 1, c.contents);
    for (unsigned int i = 0; i < 4; ++i)
      EXPECT_DOUBLE_EQ(item.GetTPF(c.muons).GetY(i), expected.GetY(i)) << c.muons << " muons, point " << i;
    // Normalising must leave the last cumulative sum at exactly 1, without rounding.
    EXPECT_EQ(item.GetTPF(c.muons).GetYSum(3), 1);
  }
}

TEST(SkelmarTable, ReferenceLocationIsMeanForOneMuonAndMedianForMore)
{
  const SkelmarTable table = LoadSmall();
  for (const SkelmarTable::TableItem& item : table.GetTable()) {
    EXPECT_EQ(item.GetMean(1), item.GetTPF(1).Moment(1, -kHuge, kHuge));
    for (int n = 2; n <= 9; ++n)
      EXPECT_EQ(item.GetMean(n), item.GetTPF(n).Median()) << n;
  }
  // The two differ for the skewed two-muon density 1, 2, 3, 4.
  const SkelmarTable::TableItem& first = table.GetTable()[0];
  // The points 0.5 to 3.5 weighted with 1, 2, 3, 4 average 2.5, whereas the cumulative sums 0.1,
  // 0.3, 0.6, 1 pass one half between 1.5 and 2.5.
  EXPECT_NE(first.GetTPF(2).Median(), first.GetTPF(2).Moment(1, -kHuge, kHuge));
}

TEST(SkelmarTable, EmptyTailBinIsRefilledFromNormalDensityBeforeConvolving)
{
  // 1, 2, 1, 0 filled at the centres: mean 1.5, RMS √0.5; the empty bin at
  // 3.5 gets the normal density there.
  const std::string path = skelmartest::TempPath("tail.root");
  skelmartest::WriteSkelmarFile(path, skelmartest::AllAngles([](int) { return Contents{1, 2, 1, 0}; }), 0, 4);
  const CapturedOutput quiet;
  const SkelmarTable table(path);
  const double sigma = std::sqrt(0.5);
  // The empty bin is two units from the mean, so this is e⁻⁴ / √π, about 0.0103. The value goes in
  // as it is, not scaled by the histogram's total of 4.
  const double refill = std::exp(-std::pow(2 / sigma, 2) / 2) / (2.5066282746310007 * sigma);
  const SkelmarTable::TableItem& item = table.GetTable()[3];
  // Ratios to the first bin cancel the normalisation. The first content is 1, so the quotient is
  // the refilled content itself.
  EXPECT_DOUBLE_EQ(item.GetTPF(1).GetY(3) / item.GetTPF(1).GetY(0), refill);
  // Two muons: c[3] = 2·h0·h3 + 2·h1·h2.
  EXPECT_DOUBLE_EQ(item.GetTPF(2).GetY(3) / item.GetTPF(2).GetY(0), 2 * refill + 4);
}

TEST(SkelmarTable, EmptyBinsWithoutSpreadAreRejected)
{
  const std::string path = skelmartest::TempPath("spike.root");
  // All entries share one bin, so the RMS is 0 and no normal density exists to refill the empty
  // bins from. Loading starts at 60°, hence p60_1 in the message.
  skelmartest::WriteSkelmarFile(path, skelmartest::AllAngles([](int) { return Contents{0, 5, 0, 0}; }), 0, 4);
  const CapturedOutput quiet;
  try {
    SkelmarTable table(path);
    FAIL() << "no exception";
  } catch (const utl::NoDataForModelException& e) {
    EXPECT_NE(std::string(e.what()).find("p60_1"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("RMS"), std::string::npos) << e.what();
  }
}

TEST(SkelmarTable, ZenithOutsideTableIsClampedToEndItems)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::InternalTable& items = table.GetTable();
  const double first = items.front().GetTPF(3).Moment(1, -kHuge, kHuge);
  const double last = items.back().GetTPF(3).Moment(1, -kHuge, kHuge);
  // Angles at or below 60° use the first item and those at or above 88° the last; 2 and 1.6 are
  // radians, about 115° and 92°. Equality is exact because nothing is interpolated.
  for (const double theta : {0., 50 * utl::degree, 60 * utl::degree})
    EXPECT_EQ(table.Moment(theta, 3, 1), first);
  for (const double theta : {88 * utl::degree, 89 * utl::degree, 2.})
    EXPECT_EQ(table.Moment(theta, 3, 1), last);
  EXPECT_EQ(table.PDF(1.2, 40 * utl::degree, 2), items.front().GetTPF(2).Density(1.2));
  EXPECT_EQ(table.PDF(1.2, 1.6, 2), items.back().GetTPF(2).Density(1.2));
}

// The upper neighbour is the first angle strictly greater than the one asked for. With t = 0 the
// form a + t(b − a) returns a unchanged, so exact comparison is justified.
TEST(SkelmarTable, InnerTabulatedAngleAnswersFromItsOwnItem)
{
  // 70° finds 72° as upper and 70° as lower with t = 0.
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::TableItem& item = table.GetTable()[5];
  ASSERT_EQ(item.theta, 70 * utl::degree);
  EXPECT_EQ(table.Moment(70 * utl::degree, 4, 1), item.GetTPF(4).Moment(1, -kHuge, kHuge));
  // The distribution is one minus the integral above the signal, and the expected value repeats
  // that form to get the same rounding.
  EXPECT_EQ(table.CDF(2.2, 70 * utl::degree, 4), 1 - item.GetTPF(4).Integral(2.2, kHuge));
  EXPECT_EQ(table.PDF(2.2, 70 * utl::degree, 4), item.GetTPF(4).Density(2.2));
  EXPECT_EQ(table.GetFittedMean(70 * utl::degree, 12), 12 * item.parMean);
  EXPECT_EQ(table.GetFittedSigma(70 * utl::degree, 5), item.GetFittedSigma(5));
}

TEST(SkelmarTable, AnswersBetweenAnglesInterpolateLinearly)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::TableItem& lower = table.GetTable()[2];  // 64°
  const SkelmarTable::TableItem& upper = table.GetTable()[3];  // 66°
  const double theta = 64.5 * utl::degree;
  // 64.5° is a quarter of the way from 64° to 66°, so t is 0.25 up to rounding.
  const double t = (theta - lower.theta) / (upper.theta - lower.theta);
  const auto between = [t](const double a, const double b) { return a + t * (b - a); };
  EXPECT_DOUBLE_EQ(table.CDF(1.7, theta, 2),
                   between(1 - lower.GetTPF(2).Integral(1.7, kHuge), 1 - upper.GetTPF(2).Integral(1.7, kHuge)));
  EXPECT_DOUBLE_EQ(table.Moment(theta, 2, 2),
                   between(lower.GetTPF(2).Moment(2, -kHuge, kHuge), upper.GetTPF(2).Moment(2, -kHuge, kHuge)));
  // The spread law interpolates the square roots, not the variances.
  EXPECT_DOUBLE_EQ(table.GetFittedSigma(theta, 6), between(lower.GetFittedSigma(6), upper.GetFittedSigma(6)));
}

// Between two angles the densities are shifted onto each other before they are mixed. The signal's
// distance d from the interpolated location is applied to the location at each angle, and the two
// densities read there are interpolated.
TEST(SkelmarTable, PdfBetweenAnglesAlignsMeanForOneMuonAndMedianForTwo)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::TableItem& lower = table.GetTable()[2];
  const SkelmarTable::TableItem& upper = table.GetTable()[3];
  const double theta = 65.5 * utl::degree;
  const double t = (theta - lower.theta) / (upper.theta - lower.theta);
  struct Location {
    int muons;
    double lower;
    double upper;
  };
  const Location locations[] = {{1, lower.GetTPF(1).Moment(1, -kHuge, kHuge), upper.GetTPF(1).Moment(1, -kHuge, kHuge)},
                                {2, lower.GetTPF(2).Median(), upper.GetTPF(2).Median()}};
  for (const Location& l : locations) {
    for (const double signal : {0.7, 1.9, 2.6, 3.4}) {
      // With locations 2 and 3 and t = 0.75 the interpolated location is 2.75; a signal of 1.9 has
      // d = −0.85, and the densities are read at 1.15 and 2.15.
      const double d = signal - (l.lower + t * (l.upper - l.lower));
      const double p0 = lower.GetTPF(l.muons).Density(l.lower + d);
      const double p1 = upper.GetTPF(l.muons).Density(l.upper + d);
      EXPECT_DOUBLE_EQ(table.PDF(signal, theta, l.muons), p0 + t * (p1 - p0)) << l.muons << " at " << signal;
    }
  }
}

// The grid ends at the centre 3.5, so 3.6 is already above it. Below the first centre the
// distribution does not fall to 0 but stays at the first cumulative sum, however small the signal
// is.
TEST(SkelmarTable, CdfIsOneAboveGridAndFrontHalfCellBelowIt)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::TableItem& item = table.GetTable()[4];
  EXPECT_EQ(table.CDF(3.6, item.theta, 5), 1);
  EXPECT_EQ(table.CDF(100, item.theta, 5), 1);
  // 1 − (1 − sum[0]) leaves the rounding of the subtraction.
  EXPECT_NEAR(table.CDF(0.4, item.theta, 5), item.GetTPF(5).GetYSum(0), 1e-15);
  EXPECT_NEAR(table.CDF(-100, item.theta, 5), item.GetTPF(5).GetYSum(0), 1e-15);
  EXPECT_GT(table.CDF(-100, item.theta, 5), 0);
}

// Recomputes each moment from the density and interpolates it by hand, to show that stored moments
// give the same bits. The angles cover both clamped sides, both end items, the inner tabulated
// angle 70° and two angles in between.
TEST(SkelmarTable, CachedMomentsEqualLiteralOnesBitForBit)
{
  const SkelmarTable table = LoadSmall();
  const SkelmarTable::InternalTable& items = table.GetTable();
  for (const double degrees : {55., 60., 61.3, 70., 77.7, 88., 90.}) {
    const double theta = degrees * utl::degree;
    for (int n = 1; n <= 9; ++n) {
      for (int order = 1; order <= 3; ++order) {
        double literal;
        const auto at = [&](const SkelmarTable::TableItem& item) {
          return item.GetTPF(n).Moment(order, -kHuge, kHuge);
        };
        if (theta <= items.front().theta) {
          literal = at(items.front());
        } else if (theta >= items.back().theta) {
          literal = at(items.back());
        } else {
          std::size_t u = 0;
          // Stops in range, since theta is below the last angle here. The strict comparison makes
          // 70° pick 72° as upper neighbour.
          while (!(items[u].theta > theta))
            ++u;
          const double t = (theta - items[u - 1].theta) / (items[u].theta - items[u - 1].theta);
          const double a = at(items[u - 1]);
          // Has to keep this form: (1 − t)a + tb is equal on paper but can round differently.
          literal = a + t * (at(items[u]) - a);
        }
        EXPECT_EQ(table.Moment(theta, n, order), literal) << degrees << "° " << n << " muons order " << order;
      }
    }
  }
}

TEST(SkelmarTable, MeanLawIsLeastSquaresThroughOrigin)
{
  const SkelmarTable table = LoadSmall();
  for (const SkelmarTable::TableItem& item : table.GetTable()) {
    double sxy = 0, sxx = 0;
    for (int n = 1; n <= 9; ++n) {
      sxy += n * item.GetTPF(n).Moment(1, -kHuge, kHuge);
      sxx += n * n;
    }
    // Minimising Σ(mₙ − pn)² over p gives Σnmₙ / Σn², where the denominator is 285 for n from 1 to
    // 9.
    EXPECT_DOUBLE_EQ(item.parMean, sxy / sxx);
    // Four muons have a density of their own, yet the fitted law answers from the slope alone.
    EXPECT_EQ(item.GetFittedMean(4), 4 * item.parMean);
  }
}

// The spread of the central 90 % that the spread law is fitted to.
double
CentralSpread(const tls::TabulatedPDF& density)
{
  // Cutting at the 5 % and 95 % quantiles keeps far tails from dominating the spread.
  return std::sqrt(density.Variance(density.Quantile(0.05), density.Quantile(0.95)));
}

double
SpreadChi2(const SkelmarTable::TableItem& item, const double a, const double b)
{
  double chi2 = 0;
  // The residuals are taken between spreads, not variances, and each muon number has the same
  // weight.
  for (int n = 1; n <= 9; ++n)
    chi2 += std::pow(std::sqrt(a + b * n) - CentralSpread(item.GetTPF(n)), 2);
  return chi2;
}

// The gradient of the sum of squares vanishes at the stored parameters and
// every nearby parameter pair fits worse.
void
ExpectConvergedSpreadFit(const SkelmarTable& table)
{
  for (const SkelmarTable::TableItem& item : table.GetTable()) {
    const double a = item.parSigma[0];
    const double b = item.parSigma[1];
    double gradA = 0, gradB = 0, scale = 0;
    for (int n = 1; n <= 9; ++n) {
      const double model = std::sqrt(a + b * n);
      const double residual = model - CentralSpread(item.GetTPF(n));
      // The derivatives of √(a + bn) are 1 / (2√(a + bn)) for a and n times that for b. The common
      // factor 2 of the squared residual is left out, as it does not move the zero.
      gradA += residual / (2 * model);
      gradB += residual * n / (2 * model);
      // Sums the same terms without their signs, which gives the size the gradient must be small
      // against. A scale near zero would mean a perfect fit, where the gradient vanishes whatever
      // the fit does.
      scale += std::abs(residual * n / (2 * model));
    }
    EXPECT_GT(scale, 1e-6) << "the points lie on the law; the test shows nothing";
    EXPECT_LT(std::abs(gradA), 1e-12 * scale) << item.theta;
    EXPECT_LT(std::abs(gradB), 1e-12 * scale) << item.theta;
    const double best = SpreadChi2(item, a, b);
    // Shifts one parameter at a time by a ten-thousandth in either direction; none of the four
    // shifts may fit better.
    for (const double step : {1e-4, -1e-4}) {
      EXPECT_GE(SpreadChi2(item, a * (1 + step), b), best);
      EXPECT_GE(SpreadChi2(item, a, b * (1 + step)), best);
    }
    EXPECT_DOUBLE_EQ(item.GetFittedSigma(3), std::sqrt(a + 3 * b));
  }
}

TEST(SkelmarTable, SpreadLawIsConvergedLeastSquaresFit)
{
  // The widths of these truncated four-bin densities do not follow √(a + bn),
  // so the fit has a real minimum to find.
  ExpectConvergedSpreadFit(LoadSmall());
}

TEST(SkelmarTable, SpreadLawIsFittedWhereStraightLineOfSquaresDipsBelowZero)
{
  // A narrow one-muon core under a flat tail: the central 90 % of one muon
  // holds the core alone, that of three or more reaches into the tail, so
  // the straight line through the squared spreads is negative at one muon,
  // where the law cannot be evaluated.
  Contents coreAndTail(40, 1.);
  // The core holds 1500 of 1539 entries and the 37 bins above it about 2.4 %, less than the 5 %
  // cut off there, so the one-muon spread sees the core alone.
  coreAndTail[2] = 1500;
  const std::string path = skelmartest::TempPath("core-and-tail.root");
  skelmartest::WriteSkelmarFile(path, skelmartest::AllAngles([&](int) { return coreAndTail; }), 0, 40);
  const CapturedOutput quiet;
  const SkelmarTable table(path);

  const SkelmarTable::TableItem& item = table.GetTable()[0];
  double sx = 0, sxx = 0, sy2 = 0, sxy2 = 0;
  for (int n = 1; n <= 9; ++n) {
    const double y2 = std::pow(CentralSpread(item.GetTPF(n)), 2);
    sx += n;
    sxx += n * n;
    sy2 += y2;
    sxy2 += n * y2;
  }
  const double slope = (9 * sxy2 - sx * sy2) / (9 * sxx - sx * sx);
  // The left side is the straight line's value at one muon, intercept plus slope. It must be
  // negative, or the input would not reach the case under test.
  ASSERT_LT((sy2 - slope * sx) / 9 + slope, 0) << "the line stays positive; the test shows nothing";
  ExpectConvergedSpreadFit(table);
}

TEST(SkelmarTable, WritesProgressLineWithOneDotPerAngle)
{
  const std::string path = WriteSmall();
  const CapturedOutput output;
  const SkelmarTable table(path);
  // Compares the entire output, so any further message during loading fails the test.
  EXPECT_EQ(output.Text(), "SkelmarTankResponse convolving" + std::string(15, '.') + "\n");
}

TEST(SkelmarTable, MissingFileThrowsNamingIt)
{
  const std::string path = skelmartest::TempPath("absent.root");
  try {
    SkelmarTable table(path);
    FAIL() << "no exception";
  } catch (const utl::NoDataForModelException& e) {
    EXPECT_EQ(e.GetMessage(), "ERROR: could not open file " + path);
  }
}

TEST(SkelmarTable, MissingHistogramThrowsAndKeepsItemsSoFar)
{
  const std::string path = skelmartest::TempPath("short.root");
  // The file lacks 62°, the second angle to be read.
  skelmartest::WriteSkelmarFile(path, {{60, Small(60)}, {64, Small(64)}}, 0, 4);
  const CapturedOutput output;
  // Loads through OpenFile because an exception from the constructor would leave no object to
  // inspect.
  SkelmarTable table;
  try {
    table.OpenFile(path);
    FAIL() << "no exception";
  } catch (const utl::NoDataForModelException& e) {
    EXPECT_EQ(e.GetMessage(), "ERROR: Histogram p62_1 not found in " + path + "\n");
  }
  // The item for 62° is added before its histogram is looked up, so it remains with its angle and
  // an empty density. Its dot is printed too, but the closing line break is not.
  ASSERT_EQ(table.GetTable().size(), 2u);
  EXPECT_EQ(table.GetTable()[1].theta, 62 * utl::degree);
  EXPECT_EQ(table.GetTable()[1].GetTPF(1).Size(), 0u);
  EXPECT_EQ(output.Text(), "SkelmarTankResponse convolving..");
}

TEST(SkelmarTable, QueriesOnEmptyTableThrow)
{
  // A default-constructed table has no items to clamp to, so the fitted laws must throw as well as
  // the density queries.
  const SkelmarTable table;
  EXPECT_THROW(table.PDF(1, 1.2, 1), utl::NoDataForModelException);
  EXPECT_THROW(table.CDF(1, 1.2, 1), utl::NoDataForModelException);
  EXPECT_THROW(table.Moment(1.2, 1, 1), utl::NoDataForModelException);
  EXPECT_THROW(table.GetFittedMean(1.2, 12), utl::NoDataForModelException);
  EXPECT_THROW(table.GetFittedSigma(1.2, 12), utl::NoDataForModelException);
}

TEST(SkelmarTable, DensityQueriesRejectMuonNumbersWithoutTable)
{
  const SkelmarTable table = LoadSmall();
  // Ten is the first number past the table limit of nine.
  for (const int n : {0, -1, 10}) {
    EXPECT_THROW(table.PDF(1, 1.2, n), utl::NonExistentComponentException) << n;
    EXPECT_THROW(table.CDF(1, 1.2, n), utl::NonExistentComponentException) << n;
    EXPECT_THROW(table.Moment(1.2, n, 1), utl::NonExistentComponentException) << n;
  }
  // Beyond the tables the fitted laws answer: the mean is a line through 0.
  EXPECT_DOUBLE_EQ(table.GetFittedMean(1.2, 50), 50 * table.GetFittedMean(1.2, 1));
}

TEST(SkelmarTable, FileThatIsNotRootIsReportedAsNotOpened)
{
  const std::string path = skelmartest::TempPath("text.root");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // table opens the file.
  std::ofstream(path) << "p60_1 1 2 3\n";
  try {
    SkelmarTable table(path);
    FAIL() << "no exception";
  } catch (const utl::NoDataForModelException& e) {
    EXPECT_EQ(e.GetMessage(), "ERROR: could not open file " + path);
  }
}

// Writes the small histograms, with `odd` in place of p64_1.
template <class Odd>
std::string
WriteWithOdd(const std::string& fileName, const Odd& odd)
{
  // The template parameter lets callers pass a one- or two-dimensional histogram. The caller must
  // name it p64_1; 60° and 62° are valid, so loading gets as far as the odd one.
  const std::string path = skelmartest::TempPath(fileName);
  rootio::Writer writer(path);
  for (int degrees = 60; degrees <= 88; degrees += 2) {
    if (degrees == 64) {
      writer.Write(odd);
      continue;
    }
    rootio::Hist1D histogram("p" + std::to_string(degrees) + "_1", "", 4, 0, 4);
    for (int i = 1; i <= 4; ++i)
      histogram.Fill(histogram.GetBinCenter(i), Small(degrees)[i - 1]);
    writer.Write(histogram);
  }
  writer.Close();
  return path;
}

TEST(SkelmarTable, VariableAxisWithSinglePrecisionEdgesLoads)
{
  // Equal bins whose edges were stored through floats, as a TH1F built from
  // a float edge array has them: the widths differ in the eighth digit.
  std::vector<double> edges;
  for (int i = 0; i <= 4; ++i)
    edges.push_back(static_cast<float>(20 + 0.05 * i));
  rootio::Hist1D rounded("p64_1", "", edges);
  // Makes sure the rounding did produce unequal widths, without which the test would show nothing.
  ASSERT_NE(rounded.GetBinWidth(1), rounded.GetBinWidth(2));
  for (int i = 1; i <= 4; ++i)
    rounded.Fill(rounded.GetBinCenter(i), i == 2 ? 3 : 1);
  const std::string path = WriteWithOdd("float-edges.root", rounded);
  const CapturedOutput quiet;
  const SkelmarTable table(path);

  // Item 2 is 64°, the angle of the rounded histogram.
  const tls::TabulatedPDF& density = table.GetTable()[2].GetTPF(1);
  ASSERT_EQ(density.Size(), 4u);
  EXPECT_NEAR(density.GetX(0), 20.025, 1e-5);
  EXPECT_NEAR(density.GetX(3), 20.175, 1e-5);
  EXPECT_NEAR(density.GetY(1) / density.GetY(0), 3, 1e-12);
}

TEST(SkelmarTable, UnusableHistogramsAreRejectedByName)
{
  // The bin widths are 1, 1, 2 and 4, far beyond what rounding of the edges explains.
  rootio::Hist1D unequal("p64_1", "", {0, 1, 2, 4, 8});
  for (int i = 1; i <= 4; ++i)
    unequal.Fill(unequal.GetBinCenter(i), 1);
  rootio::Hist1D oneBin("p64_1", "", 1, 0, 4);
  oneBin.Fill(2, 3);
  const rootio::Hist2D twoDimensional("p64_1", "", 2, 0, 2, 2, 0, 2);
  // Contents that are no numbers, or whose nine-fold convolution overflows.
  rootio::Hist1D notANumber("p64_1", "", 4, 0, 4);
  rootio::Hist1D huge("p64_1", "", 4, 0, 4);
  for (int i = 1; i <= 4; ++i) {
    notANumber.SetBinContent(i, i == 3 ? std::nan("") : 1.);
    // The square of 1e300 already exceeds the largest double, about 1.8e308, so the convolution
    // becomes infinite although the contents are finite.
    huge.SetBinContent(i, 1e300);
  }
  const struct {
    std::string path;
    std::string why;
  } cases[] = {{WriteWithOdd("unequal.root", unequal), "unequal bins"},
               {WriteWithOdd("onebin.root", oneBin), "fewer than 2 bins"},
               {WriteWithOdd("twod.root", twoDimensional), "cannot be read"},
               {WriteWithOdd("nan.root", notANumber), "has content nan in bin 3"},
               {WriteWithOdd("huge.root", huge), "densities that are not finite numbers"}};
  for (const auto& c : cases) {
    const CapturedOutput quiet;
    try {
      SkelmarTable table(c.path);
      ADD_FAILURE() << "no exception for " << c.why;
    } catch (const utl::NoDataForModelException& e) {
      const std::string message = e.what();
      // A reverse search limited to position 0 finds the text only at the very start of the
      // message.
      EXPECT_EQ(message.rfind("ERROR: Histogram p64_1 in " + c.path, 0), 0u) << message;
      EXPECT_NE(message.find(c.why), std::string::npos) << message;
    }
  }
}

TEST(SkelmarTable, TruncatedFileGivesNoDataException)
{
  std::ifstream in(std::string(ORVANE_SOURCE_DIR) + "/examples/skelmar-single-muon.root", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Guarantees that each length below really cuts the file, and that size − 10 cannot wrap around.
  ASSERT_GT(bytes.size(), 1000u);
  for (const std::size_t length : {std::size_t(60), std::size_t(1000), bytes.size() / 2, bytes.size() - 10}) {
    const std::string path = skelmartest::TempPath("truncated-" + std::to_string(length) + ".root");
    std::ofstream(path, std::ios::binary) << bytes.substr(0, length);
    const CapturedOutput quiet;
    EXPECT_THROW(SkelmarTable table(path), utl::NoDataForModelException) << length << " bytes";
  }
}

// A NaN angle fails both clamping comparisons and is never below a tabulated angle, so it needs
// care in the neighbour search. The result must be NaN and not the answer of an end item.
TEST(SkelmarTable, NaNZenithGivesNaN)
{
  const SkelmarTable table = LoadSmall();
  const double nan = std::nan("");
  EXPECT_TRUE(std::isnan(table.PDF(1, nan, 2)));
  EXPECT_TRUE(std::isnan(table.CDF(1, nan, 2)));
  EXPECT_TRUE(std::isnan(table.Moment(nan, 2, 1)));
  EXPECT_TRUE(std::isnan(table.GetFittedMean(nan, 20)));
  EXPECT_TRUE(std::isnan(table.GetFittedSigma(nan, 20)));
}

TEST(SkelmarTable, ConvolutionsEqualPlainTruncatedSumsBitForBit)
{
  // Irregular contents spanning orders of magnitude, where a different
  // order of the additions would show in the last bits.
  Contents single(60);
  // The fractional part of a multiple gives irregular values below 1, added to a peak near bin 12.
  // No bin is empty, so no refilling changes the input.
  for (int i = 0; i < 60; ++i)
    single[i] = 1e3 * std::exp(-0.5 * std::pow((i - 12.3) / 4.1, 2)) + std::fmod(i * 0.7548776662466927, 1.0);
  const std::string path = skelmartest::TempPath("irregular.root");
  skelmartest::WriteSkelmarFile(path, skelmartest::AllAngles([&](int) { return single; }), 0, 6);
  const CapturedOutput quiet;
  const SkelmarTable table(path);
  const SkelmarTable::TableItem& item = table.GetTable()[0];

  // Carries the convolution forward without normalising it. Only the copy in expected is
  // normalised, because normalising between steps would change the last bits.
  Contents r = single;
  for (int muons = 2; muons <= 9; ++muons) {
    Contents c(60);
    plain::TruncatedConvolution(r, single, c);
    tls::TabulatedPDF expected;
    // Sixty bins on [0, 6) have a width of 0.1 and the first centre at 0.05.
    expected.SetScale(0.05, 0.1);
    for (const double y : c)
      expected.PushBack(y);
    expected.Normalise();
    for (unsigned int i = 0; i < 60; ++i)
      ASSERT_EQ(item.GetTPF(muons).GetY(i), expected.GetY(i)) << muons << " muons, point " << i;
    r = c;
  }
}

// The name 0.1.0 had outside the namespace still names the class, for one
// release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
static_assert(std::is_same_v<::SkelmarTable, SkelmarTankResponseNS::SkelmarTable>);
#pragma GCC diagnostic pop

}  // namespace
