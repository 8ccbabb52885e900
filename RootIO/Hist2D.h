// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_HIST2D_H
#define ROOTIO_HIST2D_H

// A two-dimensional histogram of doubles, as ROOT's TH2D (a TH2F read from a
// file widens to it). The cell of bins (ix, iy), each numbered 0..n + 1 as on
// an Axis, is ix + (nx + 2) iy.

#include <RootIO/Histogram.h>

#include <string>
#include <vector>

namespace rootio {

class Hist2D : public Histogram {
 public:
  /// nx (>= 1) equal bins on [xmin, xmax) times ny (>= 1) on [ymin, ymax).
  Hist2D(const std::string& name, const std::string& title, int nx, double xmin, double xmax, int ny, double ymin,
         double ymax);
  /// Variable bins on both axes (n + 1 increasing edges each).
  Hist2D(const std::string& name, const std::string& title, const std::vector<double>& xedges,
         const std::vector<double>& yedges);
  /// Any axes; `className` "TH2D" or "TH2F" (what the file stored).
  Hist2D(const std::string& name, const std::string& title, const Axis& x, const Axis& y,
         const std::string& className = "TH2D");

  const Axis* GetYaxis() const { return &fYaxis; }
  int GetNbinsY() const { return fYaxis.GetNbins(); }

  /// Cell of bins (ix, iy); each is first clamped to 0..n + 1, as in ROOT.
  int GetBin(int ix, int iy) const;
  /// Cell holding (x, y).
  int FindBin(double x, double y) const { return GetBin(fXaxis.FindBin(x), fYaxis.FindBin(y)); }

  using Histogram::GetBinContent;
  using Histogram::SetBinContent;
  double GetBinContent(int ix, int iy) const { return GetBinContent(GetBin(ix, iy)); }
  void SetBinContent(int ix, int iy, double content) { SetBinContent(GetBin(ix, iy), content); }

  /// Adds `w` to the cell of (x, y) and counts an entry; the stored sums take
  /// in only fills of regular bins. Returns the cell filled, or -1 outside.
  int Fill(double x, double y, double w = 1);

  /// Mean and standard deviation along axis 1 (x) or 2 (y), from the stored
  /// sums as Hist1D does (from the regular bins when fTsumw is 0).
  double GetMean(int axis = 1) const;
  double GetRMS(int axis = 1) const;
  double GetStdDev(int axis = 1) const { return GetRMS(axis); }

  double GetTsumwy() const { return fTsumwy; }
  double GetTsumwy2() const { return fTsumwy2; }
  double GetTsumwxy() const { return fTsumwxy; }
  void SetTsumwy(double v) { fTsumwy = v; }
  void SetTsumwy2(double v) { fTsumwy2 = v; }
  void SetTsumwxy(double v) { fTsumwxy = v; }
  /// ROOT's fScalefactor (1 unless the file says otherwise).
  double GetScalefactor() const { return fScalefactor; }
  void SetScalefactor(double v) { fScalefactor = v; }

 private:
  /// A histogram read from a file, with its cells' contents.
  Hist2D(const std::string& name, const std::string& title, const Axis& x, const Axis& y, const std::string& className,
         std::vector<double> contents);

  struct Stats {
    double fSumw = 0;
    double fSumwx = 0;
    double fSumwx2 = 0;
    double fSumwy = 0;
    double fSumwy2 = 0;
  };
  Stats GetStats() const;

  double fScalefactor = 1;
  double fTsumwy = 0;
  double fTsumwy2 = 0;
  double fTsumwxy = 0;

  friend class HistogramStreamer;
};

}  // namespace rootio

#endif
