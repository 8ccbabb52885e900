// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/TabulatedPDF.h>

#include <utl/ErrorLogger.h>
#include <utl/NonExistentComponentException.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace tls {

TabulatedPDF::TabulatedPDF(const double xmin, const double xstep, const Array& yValues)
{
  FillTable(xmin, xstep, yValues);
}

void
TabulatedPDF::SetScale(const double xmin, const double xstep)
{
  fXMin = xmin;
  fXStep = xstep;
}

void
TabulatedPDF::PushBack(double y)
{
  const unsigned int n = Size();
  if (y < 0) {
    std::ostringstream message;
    message << "Value " << y << " at x = " << GetX(n) << " is not a valid probability!";
    ORVANE_ERROR(message);
    y = 0;
  }
  const double sum = n ? fYSum[n - 1] + (y + fY[n - 1]) * 0.5 * fXStep : y * 0.5 * fXStep;
  fYSum.push_back(sum);
  fY.push_back(y);
}

void
TabulatedPDF::Clear()
{
  fXMin = 0;
  fXStep = 0;
  Array().swap(fY);
  Array().swap(fYSum);
}

void
TabulatedPDF::Normalise()
{
  if (fYSum.empty())
    return;
  const double total = fYSum.back();
  if (total == 1)
    return;
  const double scale = 1 / total;
  for (double& y : fY)
    y *= scale;
  for (double& s : fYSum)
    s *= scale;
}

void
TabulatedPDF::FillTable(const double xmin, const double xstep, const Array& yValues)
{
  Clear();
  SetScale(xmin, xstep);
  fY.reserve(yValues.size());
  fYSum.reserve(yValues.size());
  for (const double y : yValues)
    PushBack(y);
  Normalise();
}

void
TabulatedPDF::RequirePoints() const
{
  if (fY.empty())
    throw utl::NonExistentComponentException("No points in table.");
}

// The integer part of (x − x0)/h. Callers pass x within the grid; the clamp
// only keeps a NaN, a degenerate step or a rounding overshoot inside the
// arrays.
unsigned int
TabulatedPDF::CellIndex(const double x) const
{
  const double cell = (x - fXMin) / fXStep;
  if (!(cell >= 0))
    return 0;
  const unsigned int last = Size() - 1;
  if (cell >= last)
    return last;
  return static_cast<unsigned int>(cell);
}

double
TabulatedPDF::Density(const double x) const
{
  RequirePoints();
  const unsigned int n = Size();
  if (n == 1)
    return fY[0];
  if (x < fXMin - 0.5 * fXStep)
    return 0;
  if (x < fXMin)
    return fY[0];
  if (x > GetX(n - 1))
    return 0;
  const unsigned int i = CellIndex(x);
  const double xi = GetX(i);
  if (x == xi || i == n - 1)
    return fY[i];
  return fY[i] + (fY[i + 1] - fY[i]) * (x - xi) / fXStep;
}

// The running sum interpolated linearly inside the cell of x, for x on the
// grid; the last cell also serves the last point.
double
TabulatedPDF::RunningSumAt(const double x) const
{
  const unsigned int cell = CellIndex(x);
  const unsigned int j = cell < Size() - 2 ? cell : Size() - 2;
  return fYSum[j] + (fYSum[j + 1] - fYSum[j]) * (x - GetX(j)) / fXStep;
}

double
TabulatedPDF::Integral(double xmin, double xmax) const
{
  RequirePoints();
  const unsigned int n = Size();
  if (n == 1)
    return fY[0];
  const double xLast = GetX(n - 1);
  if (xmin > xLast || xmax < fXMin)
    return 0;
  if (xmin < fXMin)
    xmin = fXMin;
  if (xmax > xLast)
    xmax = xLast;
  return RunningSumAt(xmax) - RunningSumAt(xmin);
}

// The clamps shared by Moment and Variance: false when the range misses the
// grid, else `xmin` raised to the first point if it lies in front of it.
bool
TabulatedPDF::CoveredRange(double& xmin, const double xmax) const
{
  const double xLast = GetX(Size() - 1);
  if (xmin < fXMin)
    xmin = fXMin;
  else if (xmin > xLast)
    return false;
  return !(xmax < fXMin);
}

// Calls term(i, w) over the points from the cell of xmin to the cell of
// min(x_last, xmax) with the Simpson weights 1, 4, 2, 4, …, 1, in ascending
// order; both end points are visited even when they coincide.
template <class Term>
void
TabulatedPDF::SimpsonSums(const double xmin, const double xmax, Term term) const
{
  const double xLast = GetX(Size() - 1);
  const unsigned int iBegin = CellIndex(xmin);
  const unsigned int iEnd = CellIndex(std::min(xLast, xmax));
  term(iBegin, 1.);
  for (unsigned int i = iBegin + 1; i < iEnd; ++i)
    term(i, (i - iBegin) % 2 ? 4. : 2.);
  term(iEnd, 1.);
}

double
TabulatedPDF::Moment(const unsigned short order, double xmin, const double xmax) const
{
  RequirePoints();
  if (Size() == 1)
    return std::pow(fXMin, order) * fY[0];
  if (!CoveredRange(xmin, xmax))
    return 0;
  double numerator = 0;
  double denominator = 0;
  SimpsonSums(xmin, xmax, [&](const unsigned int i, const double w) {
    numerator += w * fY[i] * std::pow(GetX(i), order);
    denominator += w * fY[i];
  });
  return numerator / denominator;
}

double
TabulatedPDF::Variance(double xmin, const double xmax) const
{
  RequirePoints();
  if (Size() == 1)
    return 0;
  if (!CoveredRange(xmin, xmax))
    return 0;
  double s0 = 0;
  double s1 = 0;
  double s2 = 0;
  SimpsonSums(xmin, xmax, [&](const unsigned int i, const double w) {
    const double x = GetX(i);
    s0 += w * fY[i];
    s1 += w * fY[i] * x;
    s2 += w * fY[i] * (x * x);
  });
  const double mean = s1 / s0;
  return s2 / s0 - mean * mean;
}

double
TabulatedPDF::Quantile(const double psum) const
{
  RequirePoints();
  const unsigned int n = Size();
  if (n == 1)
    return fXMin;
  unsigned int k = 0;
  for (unsigned int j = 0; j + 1 < n; ++j) {
    if (fYSum[j] < psum && psum < fYSum[j + 1]) {
      k = j;
      break;
    }
  }
  return GetX(k) + (psum - fYSum[k]) / (fYSum[k + 1] - fYSum[k]) * fXStep;
}

double
TabulatedPDF::Median() const
{
  return Quantile(0.5);
}

namespace {

[[noreturn]] void
ThrowNoPoint(const unsigned int i, const unsigned int n)
{
  throw utl::NonExistentComponentException("No point " + std::to_string(i) + " in a table of " + std::to_string(n) +
                                           " points.");
}

}  // namespace

double
TabulatedPDF::GetY(const unsigned int i) const
{
  if (i >= Size())
    ThrowNoPoint(i, Size());
  return fY[i];
}

double&
TabulatedPDF::GetY(const unsigned int i)
{
  if (i >= Size())
    ThrowNoPoint(i, Size());
  return fY[i];
}

double
TabulatedPDF::GetYSum(const unsigned int i) const
{
  if (i >= Size())
    ThrowNoPoint(i, Size());
  return fYSum[i];
}

double&
TabulatedPDF::GetYSum(const unsigned int i)
{
  if (i >= Size())
    ThrowNoPoint(i, Size());
  return fYSum[i];
}

}  // namespace tls
