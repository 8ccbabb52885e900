// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_HISTOGRAM_H
#define ROOTIO_HISTOGRAM_H

// What the one- and two-dimensional histograms share, as ROOT's TH1 holds
// it: name and title, the axes, the cell contents (under- and overflow
// included, in ROOT's cell order), the optional sums of squared weights, and
// the stored statistics sums from which the mean and RMS are reported.
// Histograms are plain values: copy them, change them, write them.

#include <RootIO/Axis.h>

#include <string>
#include <vector>

namespace rootio {

class Histogram {
 public:
  virtual ~Histogram() = default;

  const std::string& GetName() const { return fName; }
  const std::string& GetTitle() const { return fTitle; }
  void SetName(const std::string& name) { fName = name; }
  void SetTitle(const std::string& title) { fTitle = title; }
  /// Title and axis titles from one string as ROOT's TH1::SetTitle reads
  /// it, "title;x-axis title;y-axis title" (";z-axis title" too): each ';'
  /// starts the next axis's title; an axis not reached keeps its own.
  void SetTitles(const std::string& text);
  /// ROOT class it was read as or will be written as ("TH1D", "TH1F", "TH2D", "TH2F").
  const std::string& GetClassName() const { return fClassName; }

  const Axis* GetXaxis() const { return &fXaxis; }
  int GetNbinsX() const { return fXaxis.GetNbins(); }
  /// Number of cells, under- and overflow included.
  int GetNcells() const { return static_cast<int>(fContents.size()); }

  /// Content of cell `bin` (global numbering); bins below 0 read cell 0 and
  /// bins past the last cell read the last one, as in ROOT.
  double GetBinContent(int bin) const;
  /// Sets cell `bin` and counts an entry, as ROOT does; a bin outside
  /// 0..GetNcells()-1 is ignored. The stored sums (hence GetMean/GetRMS) do
  /// not change: a histogram never filled (fTsumw 0) reports them from its bins.
  void SetBinContent(int bin, double content);
  /// sqrt of the sum of squared weights of the cell when they are kept,
  /// else sqrt(|content|).
  double GetBinError(int bin) const;
  /// All cells in ROOT's order.
  const std::vector<double>& GetContents() const { return fContents; }
  /// Sums of squared weights per cell; empty when not kept.
  const std::vector<double>& GetSumw2() const { return fSumw2; }
  /// Starts keeping sums of squared weights (initialised from the contents),
  /// as ROOT's TH1::Sumw2(). Filling with a weight other than 1 does it too.
  void Sumw2();
  /// Replaces the sums of squared weights: `sumw2` must have GetNcells()
  /// values, or none to drop them.
  void SetSumw2(const std::vector<double>& sumw2);

  /// The stored sums, as written to and read from files.
  double GetEntries() const { return fEntries; }
  double GetTsumw() const { return fTsumw; }
  double GetTsumw2() const { return fTsumw2; }
  double GetTsumwx() const { return fTsumwx; }
  double GetTsumwx2() const { return fTsumwx2; }
  void SetEntries(double entries) { fEntries = entries; }
  void SetTsumw(double v) { fTsumw = v; }
  void SetTsumw2(double v) { fTsumw2 = v; }
  void SetTsumwx(double v) { fTsumwx = v; }
  void SetTsumwx2(double v) { fTsumwx2 = v; }

  /// Number of objects (fitted functions, ...) attached in the file; they
  /// are counted, not decoded, and not written back.
  int GetNFunctions() const { return fNFunctions; }
  void SetNFunctions(int n) { fNFunctions = n; }

 protected:
  Histogram(const std::string& className, const std::string& name, const std::string& title, const Axis& x,
            const Axis& y);
  /// The same with the cells' contents, which must be as many as the axes
  /// make (the file reader's way: no cells set to zero first).
  Histogram(const std::string& className, const std::string& name, const std::string& title, const Axis& x,
            const Axis& y, std::vector<double> contents);
  /// Content of a cell the caller knows to be inside the histogram.
  double Cell(std::size_t bin) const { return fContents[bin]; }
  /// Adds weight `w` to cell `bin` and its squared weight when kept.
  void AddToCell(int bin, double w);

  std::string fClassName;
  std::string fName;
  std::string fTitle;
  Axis fXaxis;
  Axis fYaxis;
  Axis fZaxis;
  std::vector<double> fContents;
  std::vector<double> fSumw2;
  double fEntries = 0;
  double fTsumw = 0;
  double fTsumw2 = 0;
  double fTsumwx = 0;
  double fTsumwx2 = 0;
  int fNFunctions = 0;

  friend class HistogramStreamer;
};

}  // namespace rootio

#endif
