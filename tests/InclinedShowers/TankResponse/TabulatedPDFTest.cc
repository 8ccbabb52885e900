// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/TabulatedPDF.h>
#include <utl/ErrorLogger.h>
#include <utl/NonExistentComponentException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tls::TabulatedPDF;

// Checks a table of density values on an evenly spaced axis, and the running sum kept beside them,
// against results worked out by hand. Values enter through SetScale and PushBack, or through the
// constructor, which also normalises. Density interpolates the values, Integral and Quantile work
// on the running sum, and Moment and Variance use weighted sums over grid points. Many tests leave
// the table unnormalised so that the sums stay easy to follow. This constant serves as a bound
// beyond either end of the axis.
constexpr double kHuge = std::numeric_limits<double>::max();

// SetScale + PushBack without Normalise, so that the stored values are the
// ones pushed.
TabulatedPDF
Raw(const double xmin, const double xstep, const std::vector<double>& y)
{
  TabulatedPDF table;
  // The scale is set before the first value because the running sums depend on the step.
  table.SetScale(xmin, xstep);
  for (const double v : y)
    table.PushBack(v);
  return table;
}

// Density 1, 2, 3, 2 at x = 1, 1.5, 2, 2.5 (step 0.5). Running sums:
// 0.25, 1, 2.25, 3.5.
TabulatedPDF
Ramp()
{
  // The first value counts for half a cell, 0.5 · 0.5 · 1 = 0.25. Each later point adds a
  // trapezium: 0.5 · (1 + 2)/2 = 0.75 gives 1, then 1.25 gives 2.25 and another 1.25 gives 3.5.
  return Raw(1, 0.5, {1, 2, 3, 2});
}

// Redirects the process-wide logger into a string for the lifetime of the object, so it must be
// created before the call whose message is wanted. The destructor detaches the stream, as the
// logger would otherwise keep a pointer to a destroyed member. It does not restore an earlier
// stream, so instances should not be nested.
class CapturedLog {
 public:
  CapturedLog() { utl::ErrorLogger::GetInstance().SetStream(&fStream); }
  ~CapturedLog() { utl::ErrorLogger::GetInstance().SetStream(nullptr); }
  std::string Text() const { return fStream.str(); }

 private:
  std::ostringstream fStream;
};

TEST(TabulatedPDF, RunningSumStartsWithHalfCellAndNormalisesToOne)
{
  // The 1, 1 push with step 1: sums 0.5 and 1.5, then 1/3 and 1.
  TabulatedPDF table = Raw(0, 1, {1, 1});
  EXPECT_EQ(table.GetYSum(0), 0.5);
  EXPECT_EQ(table.GetYSum(1), 1.5);
  // Divides values and sums alike by the last sum, 1.5, so the first sum becomes 0.5/1.5 = 1/3.
  table.Normalise();
  EXPECT_DOUBLE_EQ(table.GetY(0), 1 / 1.5);
  EXPECT_DOUBLE_EQ(table.GetY(1), 1 / 1.5);
  EXPECT_DOUBLE_EQ(table.GetYSum(0), 1. / 3);
  EXPECT_EQ(table.GetYSum(1), 1);
}

TEST(TabulatedPDF, ConstructorFromValuesIsNormalised)
{
  const TabulatedPDF table(1, 0.5, {1, 2, 3, 2});
  ASSERT_EQ(table.Size(), 4u);
  EXPECT_EQ(table.GetYSum(3), 1);
  EXPECT_DOUBLE_EQ(table.GetY(2), 3 / 3.5);
  EXPECT_DOUBLE_EQ(table.GetX(3), 2.5);
}

TEST(TabulatedPDF, NormaliseLeavesUnitTotalAndEmptyTableAlone)
{
  TabulatedPDF unit = Raw(0, 1, {0.5, 0.5});  // sums 0.25, 0.75
  // The trapezium from 0.5 down to 0 adds 0.25 to 0.75. These are all exact in binary, so the
  // total is exactly 1 and the values stay as they are.
  unit.PushBack(0);                           // sum 1 exactly
  unit.Normalise();
  EXPECT_EQ(unit.GetY(0), 0.5);
  TabulatedPDF empty;
  empty.Normalise();
  EXPECT_EQ(empty.Size(), 0u);
  const TabulatedPDF filledWithNothing(1, 0.5, {});
  EXPECT_EQ(filledWithNothing.Size(), 0u);
  EXPECT_THROW(filledWithNothing.Median(), utl::NonExistentComponentException);
}

TEST(TabulatedPDF, NegativeValueIsLoggedAndStoredAsZero)
{
  const CapturedLog log;
  TabulatedPDF table;
  table.SetScale(2.5, 1);
  // The message gives the position of the rejected point, here the axis start of 2.5.
  table.PushBack(-0.5);
  EXPECT_EQ(table.GetY(0), 0);
  EXPECT_EQ(table.GetYSum(0), 0);
  EXPECT_NE(log.Text().find("Value -0.5 at x = 2.5 is not a valid probability!"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("PushBack"), std::string::npos);
}

TEST(TabulatedPDF, NaNIsNotNegativeAndPassesUnchanged)
{
  const CapturedLog log;
  TabulatedPDF table;
  // Comparing NaN with 0 is false, so the check for negative values does not catch it.
  table.PushBack(std::nan(""));
  EXPECT_TRUE(std::isnan(table.GetY(0)));
  EXPECT_TRUE(log.Text().empty());
}

TEST(TabulatedPDF, QueriesOnEmptyTableThrow)
{
  const TabulatedPDF empty;
  // Compares the message text as well as the type, so all queries must report an empty table in
  // the same words.
  const auto expectThrow = [](auto query) {
    try {
      query();
      ADD_FAILURE() << "no exception";
    } catch (const utl::NonExistentComponentException& e) {
      EXPECT_STREQ(e.what(), "No points in table.");
    }
  };
  expectThrow([&] { empty.Density(0); });
  expectThrow([&] { empty.Integral(0, 1); });
  expectThrow([&] { empty.Moment(1, 0, 1); });
  expectThrow([&] { empty.Variance(0, 1); });
  expectThrow([&] { empty.Quantile(0.5); });
  expectThrow([&] { empty.Median(); });
}

TEST(TabulatedPDF, PointAccessOutsideTableThrows)
{
  TabulatedPDF table = Ramp();
  EXPECT_THROW(table.GetY(4), utl::NonExistentComponentException);
  EXPECT_THROW(table.GetYSum(4), utl::NonExistentComponentException);
  // The cast selects the const overload, which has to check the index too.
  EXPECT_THROW(static_cast<const TabulatedPDF&>(table).GetY(4), utl::NonExistentComponentException);
  table.GetY(1) = 7;
  EXPECT_EQ(table.GetY(1), 7);
}

TEST(TabulatedPDF, ClearEmptiesTableAndScale)
{
  TabulatedPDF table = Ramp();
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  // GetX works from the scale alone and accepts an index without a point; 0 shows that both start
  // and step were reset.
  EXPECT_EQ(table.GetX(3), 0);
  EXPECT_THROW(table.Density(1), utl::NonExistentComponentException);
}

TEST(TabulatedPDF, CopiesAreIndependent)
{
  TabulatedPDF original = Ramp();
  TabulatedPDF copy = original;
  copy.GetY(0) = 9;
  EXPECT_EQ(original.GetY(0), 1);
  TabulatedPDF assigned;
  assigned = original;
  EXPECT_EQ(assigned.GetYSum(3), 3.5);
}

TEST(TabulatedPDF, OnePointTableAnswersFromItsValue)
{
  const TabulatedPDF one = Raw(2, 0.5, {3});
  for (const double x : {-100., 2., 7.})
    EXPECT_EQ(one.Density(x), 3);
  EXPECT_EQ(one.Integral(-kHuge, kHuge), 3);
  // With a single point the moment is the value times x to the given order, 3 · 2² = 12, not
  // divided by the value. The range is ignored: [5, 6] below does not contain x = 2 and still
  // gives 3.
  EXPECT_EQ(one.Moment(2, -kHuge, kHuge), 12);
  EXPECT_EQ(one.Moment(0, 5, 6), 3);
  EXPECT_EQ(one.Variance(-kHuge, kHuge), 0);
  EXPECT_EQ(one.Quantile(0.3), 2);
}

struct DensityCase {
  double x;
  double expected;
};

// GoogleTest finds this through argument-dependent lookup and uses it to print the parameter of a
// failing case, so it must stay in the namespace of DensityCase.
void
PrintTo(const DensityCase& c, std::ostream* os)
{
  *os << "x=" << c.x;
}

class TabulatedPDFDensity : public ::testing::TestWithParam<DensityCase> {};

TEST_P(TabulatedPDFDensity, FlatHalfCellInFrontNothingBehind)
{
  EXPECT_DOUBLE_EQ(Ramp().Density(GetParam().x), GetParam().expected);
}

// Between points the density is linear: 2.2 lies 0.4 of the way from 3 down to 2, which gives 2.6.
INSTANTIATE_TEST_SUITE_P(Ramp, TabulatedPDFDensity,
                         ::testing::Values(DensityCase{0.75, 1},                     // x0 − h/2 exactly: first value
                                           DensityCase{std::nextafter(0.75, 0), 0},  // just below it: nothing
                                           DensityCase{0.9, 1},                      // inside the front half cell
                                           DensityCase{1, 1}, DensityCase{1.25, 1.5}, DensityCase{1.5, 2},
                                           DensityCase{2.2, 2.6}, DensityCase{2.5, 2},  // last point
                                           DensityCase{std::nextafter(2.5, 3), 0},      // just behind it
                                           DensityCase{-kHuge, 0}, DensityCase{kHuge, 0}));

TEST(TabulatedPDF, IntegralClampsToGridAndSkipsFrontHalfCell)
{
  TabulatedPDF table = Ramp();
  table.Normalise();
  // Over the whole axis: everything but the half cell in front.
  EXPECT_DOUBLE_EQ(table.Integral(-kHuge, kHuge), 1 - table.GetYSum(0));
  EXPECT_DOUBLE_EQ(table.Integral(-kHuge, kHuge), 1 - 0.25 / 3.5);
  // Bounds are moved onto the grid before integrating: infinity-like upper ends become 2.5, and
  // 0.8 becomes 1 although Density is not zero there.
  EXPECT_EQ(table.Integral(1.7, kHuge), table.Integral(1.7, 2.5));
  EXPECT_EQ(table.Integral(0.8, 1.5), table.Integral(1, 1.5));
}

TEST(TabulatedPDF, IntegralInterpolatesRunningSumInsideCells)
{
  const TabulatedPDF table = Ramp();  // sums 0.25, 1, 2.25, 3.5
  EXPECT_DOUBLE_EQ(table.Integral(1, 1.5), 0.75);
  // The sum is 2.875 at 2.25 and 0.625 at 1.25, so the integral is 2.25.
  EXPECT_DOUBLE_EQ(table.Integral(1.25, 2.25), (2.25 + 0.5 * 1.25) - (0.25 + 0.5 * 0.75));
  EXPECT_DOUBLE_EQ(table.Integral(2, 1), -(2.25 - 0.25));
  // Both bounds clamp to the same end of the grid, which leaves no area.
  EXPECT_EQ(table.Integral(2.6, 3), 0);
  EXPECT_EQ(table.Integral(0, 0.9), 0);
}

TEST(TabulatedPDF, MomentUsesSimpsonWeightsOverSnappedRange)
{
  const TabulatedPDF table = Raw(0, 1, {1, 2, 3, 4, 5, 6});
  // Whole table: weights 1 4 2 4 2 1 at x = 0 … 5.
  const double w[] = {1, 4, 2, 4, 2, 1};
  double num = 0, den = 0, num2 = 0;
  for (int i = 0; i < 6; ++i) {
    // The value at point i is i + 1 and its abscissa is i. The sums come to num = 138 and den =
    // 47, a mean of about 2.94.
    num += w[i] * (i + 1) * i;
    num2 += w[i] * (i + 1) * i * i;
    den += w[i] * (i + 1);
  }
  EXPECT_DOUBLE_EQ(table.Moment(1, -kHuge, kHuge), num / den);
  EXPECT_DOUBLE_EQ(table.Variance(-kHuge, kHuge), num2 / den - (num / den) * (num / den));
  // 1.7 … 3.9 snaps to points 1 … 3: weights 1 4 1.
  EXPECT_DOUBLE_EQ(table.Moment(1, 1.7, 3.9), (2 * 1 + 4 * 3 * 2 + 4 * 3.) / (2 + 12 + 4.));
  // Coinciding end points count twice, which the ratio cancels.
  EXPECT_DOUBLE_EQ(table.Moment(2, 2.2, 2.8), 4);
  // Both bounds snap to point 2, so the variance is 4 - 2² = 0.
  EXPECT_EQ(table.Variance(2.2, 2.8), 0);
}

TEST(TabulatedPDF, MomentOfOrderZeroIsOne)
{
  const TabulatedPDF table = Raw(-1, 0.25, {0.1, 0.7, 0.3, 0.9, 0.4});
  // At order zero the numerator and denominator are the same sum, whatever the range.
  for (const auto& range : {std::pair{-kHuge, kHuge}, std::pair{-0.8, -0.1}, std::pair{-0.5, -0.5}})
    EXPECT_DOUBLE_EQ(table.Moment(0, range.first, range.second), 1);
}

TEST(TabulatedPDF, MomentAndVarianceOfRangeOffGridAreZero)
{
  const TabulatedPDF table = Ramp();
  EXPECT_EQ(table.Moment(1, 3, 4), 0);
  EXPECT_EQ(table.Moment(1, -2, 0.5), 0);
  EXPECT_EQ(table.Variance(3, 4), 0);
  EXPECT_EQ(table.Variance(-2, 0.5), 0);
  // Both points in the range have the value 0, so the ratio is 0/0. A range off the grid returns 0
  // instead.
  EXPECT_TRUE(std::isnan(Raw(0, 1, {0, 0, 1}).Moment(1, 0, 1)));
}

TEST(TabulatedPDF, QuantileInvertsRunningSumInStrictCell)
{
  const TabulatedPDF table = Ramp();  // sums 0.25, 1, 2.25, 3.5 at x = 1 … 2.5
  // 1.625 is halfway between the sums 1 and 2.25, so the result is halfway between 1.5 and 2, at
  // 1.75.
  EXPECT_DOUBLE_EQ(table.Quantile(1.625), 1.5 + 0.5 * 0.5);
  EXPECT_DOUBLE_EQ(table.Quantile(3), 2 + 0.75 / 1.25 * 0.5);
  // Below the first sum: the first cell's line, below x0.
  EXPECT_DOUBLE_EQ(table.Quantile(0.1), 1 + (0.1 - 0.25) / 0.75 * 0.5);
  EXPECT_LT(table.Quantile(0.1), 1);
  // Exactly an inner sum: no strict cell, so the first cell's line.
  EXPECT_DOUBLE_EQ(table.Quantile(2.25), 1 + (2.25 - 0.25) / 0.75 * 0.5);
  // At or above the last sum: the first cell's line as well.
  EXPECT_DOUBLE_EQ(table.Quantile(4), 1 + (4 - 0.25) / 0.75 * 0.5);
}

TEST(TabulatedPDF, MedianIsHalfQuantile)
{
  TabulatedPDF table = Ramp();
  // Quantile compares its argument with the stored sums, so 0.5 marks the middle just when the
  // total is 1. In the raw sums this is 1.75, which gives x = 1.8.
  table.Normalise();
  EXPECT_EQ(table.Median(), table.Quantile(0.5));
  EXPECT_DOUBLE_EQ(table.Median(), 1.5 + (1.75 - 1) / 1.25 * 0.5);
}

TEST(TabulatedPDF, DegenerateStepAndNaNStayInsideTable)
{
  // A zero step or a NaN abscissa gives floating-point results, no stray
  // read: with every point at x0 the cell of any x is the first one, so the
  // moment is x0, and the running sums (all 0) leave no area to integrate
  // or invert.
  const TabulatedPDF flat = Raw(1, 0, {1, 2, 3});
  EXPECT_EQ(flat.Density(1), 1);
  // All points sit at x = 1, so 1.5 is already behind the last one.
  EXPECT_EQ(flat.Density(1.5), 0);
  EXPECT_EQ(flat.Moment(1, -kHuge, kHuge), 1);
  EXPECT_TRUE(std::isnan(flat.Integral(-kHuge, kHuge)));
  EXPECT_TRUE(std::isnan(flat.Quantile(0.5)));
  const TabulatedPDF table = Ramp();
  EXPECT_TRUE(std::isnan(table.Density(std::nan(""))));
  EXPECT_TRUE(std::isnan(table.Integral(std::nan(""), 2)));
  // A NaN upper bound is not below x0, and min(x_last, NaN) is x_last.
  EXPECT_EQ(table.Moment(1, 1, std::nan("")), table.Moment(1, 1, kHuge));
  EXPECT_EQ(table.Variance(1, std::nan("")), table.Variance(1, kHuge));
}

}  // namespace
