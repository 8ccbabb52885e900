// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_AXIS_H
#define ROOTIO_AXIS_H

// One axis of a histogram, numbered as ROOT numbers bins: 0 is the
// underflow, 1..n the regular bins, n + 1 the overflow. Bins are equal
// between fXmin and fXmax, or bounded by n + 1 stored edges. The formulas are
// ROOT's TAxis ones, evaluated in the same order, so that centres and widths
// agree with ROOT's to the last bit.

#include <string>
#include <vector>

namespace rootio {

class Axis {
 public:
  Axis() = default;
  /// `nbins` equal bins on [xmin, xmax).
  Axis(int nbins, double xmin, double xmax);
  /// Variable bins: `edges` holds the n + 1 edges in increasing order.
  explicit Axis(const std::vector<double>& edges);
  /// As stored in a file: `edges` empty for equal bins, else nbins + 1 edges.
  Axis(int nbins, double xmin, double xmax, std::vector<double> edges);

  /// Number of regular bins (>= 1 for any axis of a histogram).
  int GetNbins() const { return fNbins; }
  /// Low edge of bin 1 and upper edge of bin n.
  double GetXmin() const { return fXmin; }
  double GetXmax() const { return fXmax; }
  /// The n + 1 edges of variable bins; empty for equal bins.
  const std::vector<double>& GetXbins() const { return fXbins; }
  bool IsVariableBinSize() const { return !fXbins.empty(); }

  /// Bin holding x: 0 if x < xmin, n + 1 if x >= xmax (and for NaN), else
  /// 1 + int(n (x - xmin)/(xmax - xmin)) for equal bins, or the bin whose
  /// edges bracket x.
  int FindBin(double x) const;
  /// Centre of bin `bin`; bins outside 1..n are extrapolated with the mean width.
  double GetBinCenter(int bin) const;
  /// Low edge of bin `bin` (edges[bin - 1] for variable bins inside 1..n).
  double GetBinLowEdge(int bin) const;
  /// Upper edge of bin `bin`.
  double GetBinUpEdge(int bin) const;
  /// Width of bin `bin`; for variable bins `bin` is first moved into 1..n.
  double GetBinWidth(int bin) const;

  /// Name and title as stored ("xaxis", "yaxis", "zaxis" by default).
  const std::string& GetName() const { return fName; }
  const std::string& GetTitle() const { return fTitle; }
  void SetName(const std::string& name) { fName = name; }
  void SetTitle(const std::string& title) { fTitle = title; }

 private:
  std::string fName;
  std::string fTitle;
  int fNbins = 1;
  double fXmin = 0;
  double fXmax = 1;
  std::vector<double> fXbins;
};

}  // namespace rootio

#endif
