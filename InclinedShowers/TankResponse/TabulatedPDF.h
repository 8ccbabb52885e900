// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULATEDPDF_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULATEDPDF_H

/// A one-dimensional probability density sampled on an equally spaced grid,
/// with its running trapezoidal integral. Point i stands at
/// GetX(i) = xmin + i·xstep; the running sum starts with a half cell in
/// front of the first point, where the density is taken flat at its first
/// value, and has no half cell behind the last point. The abscissa is in
/// whatever unit the caller fills it with (SkelmarTable uses VEM).
///
/// Built once (SetScale, PushBack…, Normalise), then only queried; the
/// const queries may run concurrently. Every query but Size, GetX, GetY and
/// GetYSum throws utl::NonExistentComponentException("No points in table.")
/// on an empty table.

#include <vector>

namespace tls {

class TabulatedPDF {
 public:
  using Array = std::vector<double>;

  /// An empty table with xmin = xstep = 0.
  TabulatedPDF() = default;
  /// The table of `yValues` at xmin, xmin + xstep, …, normalised.
  TabulatedPDF(double xmin, double xstep, const Array& yValues);
  TabulatedPDF(const TabulatedPDF&) = default;
  TabulatedPDF& operator=(const TabulatedPDF&) = default;
  virtual ~TabulatedPDF() = default;

  /// Sets the grid; the values stay. Set it before pushing values.
  void SetScale(double xmin, double xstep);
  /// Appends the density `y` at the next grid point and extends the running
  /// sum. A negative `y` is logged as an error and stored as 0 (NaN passes).
  void PushBack(double y);
  /// Back to the empty table with xmin = xstep = 0; frees the storage.
  void Clear();
  /// Scales values and running sums so that the last running sum is 1.
  /// Nothing changes on an empty table or when that sum is already 1; a
  /// zero total turns every value into NaN.
  void Normalise();

  /// The density at `x`, interpolated linearly between grid points; the
  /// first value over the half cell in front of the first point, 0 beyond
  /// that and behind the last point. A one-point table returns its value
  /// for every x.
  double Density(double x) const;
  /// The area under the density between `xmin` and `xmax`, both clamped to
  /// the grid (the half cell in front is never counted); 0 when the range
  /// misses the grid, negative when xmax < xmin. A one-point table returns
  /// its value (not an area).
  double Integral(double xmin, double xmax) const;
  /// Σ w·y·x^order / Σ w·y over the grid points from the cell of `xmin` to
  /// the cell of `xmax` (both snapped down to points and clamped to the
  /// grid), with Simpson weights 1, 4, 2, 4, …, 1. 0 when the range misses
  /// the grid; NaN (0/0) when the densities used are all 0. A one-point
  /// table returns x0^order·y0.
  double Moment(unsigned short order, double xmin, double xmax) const;
  /// The variance of x over the same points and weights as Moment; 0 for a
  /// one-point table or a range that misses the grid.
  double Variance(double xmin, double xmax) const;
  /// The x at which the piecewise-linear running sum reaches `psum`, from
  /// the first cell k with sum[k] < psum < sum[k+1]; without such a cell
  /// (psum at or below the first sum, equal to an inner sum, or at or above
  /// the last) the first cell's line is extended. x0 for a one-point table.
  double Quantile(double psum) const;
  /// Quantile(0.5).
  double Median() const;

  unsigned int Size() const { return fY.size(); }
  /// xmin + i·xstep, for any i.
  double GetX(const unsigned int i) const { return fXMin + i * fXStep; }
  /// The density and the running sum at point i; an i ≥ Size() throws
  /// utl::NonExistentComponentException.
  double GetY(unsigned int i) const;
  double& GetY(unsigned int i);
  double GetYSum(unsigned int i) const;
  double& GetYSum(unsigned int i);

 protected:
  /// Clear, set the grid, push every value in order, then Normalise.
  void FillTable(double xmin, double xstep, const Array& yValues);

 private:
  void RequirePoints() const;
  unsigned int CellIndex(double x) const;
  double RunningSumAt(double x) const;
  template <class Term>
  void SimpsonSums(double xmin, double xmax, Term term) const;
  bool CoveredRange(double& xmin, double xmax) const;

  double fXMin = 0;
  double fXStep = 0;
  Array fY;
  Array fYSum;
};

}  // namespace tls

#endif
