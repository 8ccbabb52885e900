// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_HIST1D_H
#define ROOTIO_HIST1D_H

// A one-dimensional histogram of doubles, as ROOT's TH1D (a TH1F read from a
// file widens to it). Cells: 0 underflow, 1..n regular bins, n + 1 overflow.
// The mean and RMS are those ROOT reports, from the stored sums, so a
// histogram read from a file gives the numbers its author saw.

#include <RootIO/Histogram.h>

#include <string>
#include <vector>

namespace rootio {

class Hist1D : public Histogram {
 public:
  /// `nbins` (>= 1) equal bins on [xmin, xmax).
  Hist1D(const std::string& name, const std::string& title, int nbins, double xmin, double xmax);
  /// Variable bins with the given n + 1 increasing edges.
  Hist1D(const std::string& name, const std::string& title, const std::vector<double>& edges);
  /// Any axis; `className` "TH1D" or "TH1F" (what the file stored).
  Hist1D(const std::string& name, const std::string& title, const Axis& x, const std::string& className = "TH1D");

  /// Centre, width and low edge of bin `bin` of the x axis (see Axis).
  double GetBinCenter(int bin) const { return fXaxis.GetBinCenter(bin); }
  double GetBinWidth(int bin) const { return fXaxis.GetBinWidth(bin); }
  double GetBinLowEdge(int bin) const { return fXaxis.GetBinLowEdge(bin); }
  /// Cell of x (see Axis::FindBin).
  int FindBin(double x) const { return fXaxis.FindBin(x); }

  /// Adds `w` to the bin of x and counts an entry; as in ROOT, the stored
  /// sums take in only fills of regular bins. Returns the bin filled, -1 for
  /// the under- and overflow.
  int Fill(double x, double w = 1);

  /// fTsumwx / fTsumw; when fTsumw is 0, the same from the contents of bins
  /// 1..n at their centres; 0 for an empty histogram.
  double GetMean() const;
  /// Standard deviation sqrt(|fTsumwx2 / fTsumw - mean^2|), with the same
  /// fallback to the bins as GetMean; 0 for an empty histogram.
  double GetRMS() const;
  double GetStdDev() const { return GetRMS(); }

  /// Recomputes fTsumw, fTsumw2, fTsumwx, fTsumwx2 from the contents of bins
  /// 1..n at their centres, and fEntries as |sum of weights| (the effective
  /// entries (sum w)^2 / sum w^2 when squared weights are kept), as ROOT's TH1::ResetStats.
  void ResetStats();

 private:
  /// A histogram read from a file, with its cells' contents.
  Hist1D(const std::string& name, const std::string& title, const Axis& x, const std::string& className,
         std::vector<double> contents);

  struct Stats {
    double fSumw = 0;
    double fSumw2 = 0;
    double fSumwx = 0;
    double fSumwx2 = 0;
  };
  Stats GetStats() const;

  friend class HistogramStreamer;
};

}  // namespace rootio

#endif
