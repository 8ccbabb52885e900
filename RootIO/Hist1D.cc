// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/Hist1D.h>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace rootio {

// The default Axis only fills the base class's y slot. The '1' in the class name keeps it out of
// the cell count, so 10 bins make 12 cells.
Hist1D::Hist1D(const std::string& name, const std::string& title, int nbins, double xmin, double xmax) :
  Histogram("TH1D", name, title, Axis(nbins, xmin, xmax), Axis())
{}

Hist1D::Hist1D(const std::string& name, const std::string& title, const std::vector<double>& edges) :
  Histogram("TH1D", name, title, Axis(edges), Axis())
{}

// The empty contents vector makes the base constructor allocate the cells itself, all 0.
Hist1D::Hist1D(const std::string& name, const std::string& title, const Axis& x, const std::string& className) :
  Hist1D(name, title, x, className, {})
{}

Hist1D::Hist1D(const std::string& name, const std::string& title, const Axis& x, const std::string& className,
               std::vector<double> contents) :
  Histogram(className, name, title, x, Axis(), std::move(contents))
{
  if (className != "TH1D" && className != "TH1F")
    throw std::invalid_argument("rootio::Hist1D: class " + className + " is not TH1D or TH1F");
}

int
Hist1D::Fill(double x, double w)
{
  fEntries++;
  const int bin = fXaxis.FindBin(x);
  AddToCell(bin, w);
  // The weight is already in its cell and the entry counted; only the sums are left alone. With 10
  // bins on [0, 10), Fill(12, 2) adds 2 to cell 11 and returns -1.
  if (bin == 0 || bin > fXaxis.GetNbins())
    return -1;
  // The sums use the exact x, not the bin centre. Fill(2, 3) adds 3, 9, 6 and 12 to the four of
  // them.
  fTsumw += w;
  fTsumw2 += w * w;
  fTsumwx += w * x;
  fTsumwx2 += w * x * x;
  return bin;
}

Hist1D::Stats
Hist1D::GetStats() const
{
  Stats stats;
  // Weights that cancel, such as 1 and -1, also bring fTsumw to 0 and so take the bin loop below.
  if (fTsumw != 0) {
    stats.fSumw = fTsumw;
    stats.fSumw2 = fTsumw2;
    stats.fSumwx = fTsumwx;
    stats.fSumwx2 = fTsumwx2;
    return stats;
  }
  for (int bin = 1; bin <= fXaxis.GetNbins(); ++bin) {
    const double w = Cell(static_cast<std::size_t>(bin));
    const double err = GetBinError(bin);
    const double x = fXaxis.GetBinCenter(bin);
    stats.fSumw += w;
    // This is the cell's fSumw2 value when kept, else |content|: without squared weights a bin of
    // content 4 adds 4.
    stats.fSumw2 += err * err;
    stats.fSumwx += w * x;
    stats.fSumwx2 += w * x * x;
  }
  return stats;
}

double
Hist1D::GetMean() const
{
  const Stats stats = GetStats();
  if (stats.fSumw == 0)
    return 0;
  return stats.fSumwx / stats.fSumw;
}

double
Hist1D::GetRMS() const
{
  const Stats stats = GetStats();
  if (stats.fSumw == 0)
    return 0;
  const double mean = stats.fSumwx / stats.fSumw;
  // When all fills share one x, rounding can leave the difference slightly below 0, and fabs keeps
  // sqrt from returning NaN. Unit fills at 2 and 4 give 20 / 2 - 9 = 1, so the RMS is 1.
  return std::sqrt(std::fabs(stats.fSumwx2 / stats.fSumw - mean * mean));
}

void
Hist1D::ResetStats()
{
  // GetStats returns the stored sums while fTsumw is nonzero, so it must be 0 first to force the
  // loop over the bins.
  fTsumw = 0;
  const Stats stats = GetStats();
  fTsumw = stats.fSumw;
  fTsumw2 = stats.fSumw2;
  fTsumwx = stats.fSumwx;
  fTsumwx2 = stats.fSumwx2;
  // Effective entries (sum w)^2 / sum w^2 when weights are kept, as ROOT sets them.
  fEntries = std::fabs(fTsumw);
  // Weights 1 and 3 give 16 / 10 = 1.6 effective entries. A sum that is not positive keeps the
  // absolute value set above.
  if (!fSumw2.empty() && fTsumw > 0 && fTsumw2 > 0)
    fEntries = fTsumw * fTsumw / fTsumw2;
}

}  // namespace rootio
