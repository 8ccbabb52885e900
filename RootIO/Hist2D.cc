// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/Hist2D.h>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace rootio {

// The '2' in the class name makes the base class count both axes with their margins: 3 by 2 bins
// give 5 * 4 = 20 cells.
Hist2D::Hist2D(const std::string& name, const std::string& title, int nx, double xmin, double xmax, int ny, double ymin,
               double ymax) :
  Histogram("TH2D", name, title, Axis(nx, xmin, xmax), Axis(ny, ymin, ymax))
{}

Hist2D::Hist2D(const std::string& name, const std::string& title, const std::vector<double>& xedges,
               const std::vector<double>& yedges) :
  Histogram("TH2D", name, title, Axis(xedges), Axis(yedges))
{}

Hist2D::Hist2D(const std::string& name, const std::string& title, const Axis& x, const Axis& y,
               const std::string& className) :
  Hist2D(name, title, x, y, className, {})
{}

Hist2D::Hist2D(const std::string& name, const std::string& title, const Axis& x, const Axis& y,
               const std::string& className, std::vector<double> contents) :
  Histogram(className, name, title, x, y, std::move(contents))
{
  if (className != "TH2D" && className != "TH2F")
    throw std::invalid_argument("rootio::Hist2D: class " + className + " is not TH2D or TH2F");
}

// Neighbouring x bins are adjacent in memory. With 3 by 2 bins, (1, 1) is cell 1 + 5 * 1 = 6, and
// (9, -1) is clamped to (4, 0), cell 4. The clamping keeps the result inside the histogram, which
// Cell and AddToCell rely on because they do not check it.
int
Hist2D::GetBin(int ix, int iy) const
{
  const int ofx = fXaxis.GetNbins() + 1;
  const int ofy = fYaxis.GetNbins() + 1;
  ix = ix < 0 ? 0 : ix > ofx ? ofx : ix;
  iy = iy < 0 ? 0 : iy > ofy ? ofy : iy;
  return ix + (fXaxis.GetNbins() + 2) * iy;
}

int
Hist2D::Fill(double x, double y, double w)
{
  fEntries++;
  const int ix = fXaxis.FindBin(x);
  const int iy = fYaxis.FindBin(y);
  const int bin = GetBin(ix, iy);
  AddToCell(bin, w);
  // Both bin numbers are tested because the cell number alone does not show a margin: with 3 by 2
  // bins, cell 9 is (4, 1), an x overflow in the middle of the range.
  if (ix == 0 || ix > fXaxis.GetNbins() || iy == 0 || iy > fYaxis.GetNbins())
    return -1;
  fTsumw += w;
  fTsumw2 += w * w;
  fTsumwx += w * x;
  fTsumwx2 += w * x * x;
  fTsumwy += w * y;
  fTsumwy2 += w * y * y;
  // GetStats leaves this cross term out, since a mean or RMS looks at one axis at a time; it is
  // kept for callers and for the file.
  fTsumwxy += w * x * y;
  return bin;
}

Hist2D::Stats
Hist2D::GetStats() const
{
  Stats stats;
  // fTsumw decides for both axes: y sums set through the setters have no effect here while fTsumw
  // is 0.
  if (fTsumw != 0) {
    stats.fSumw = fTsumw;
    stats.fSumwx = fTsumwx;
    stats.fSumwx2 = fTsumwx2;
    stats.fSumwy = fTsumwy;
    stats.fSumwy2 = fTsumwy2;
    return stats;
  }
  // With y outermost the cells are visited in storage order. Running from 1 to GetNbins() on each
  // axis leaves out the under- and overflow margins.
  for (int iy = 1; iy <= fYaxis.GetNbins(); ++iy) {
    const double y = fYaxis.GetBinCenter(iy);
    for (int ix = 1; ix <= fXaxis.GetNbins(); ++ix) {
      const double x = fXaxis.GetBinCenter(ix);
      const double w = Cell(static_cast<std::size_t>(GetBin(ix, iy)));
      const double wx = w * x;
      stats.fSumw += w;
      stats.fSumwx += wx;
      stats.fSumwx2 += wx * x;
      stats.fSumwy += w * y;
      stats.fSumwy2 += w * y * y;
    }
  }
  return stats;
}

double
Hist2D::GetMean(int axis) const
{
  // The choice further down treats whatever is not 1 as y, so other values have to be stopped
  // here.
  if (axis != 1 && axis != 2)
    throw std::invalid_argument("rootio::Hist2D::GetMean: axis must be 1 or 2, got " + std::to_string(axis));
  const Stats stats = GetStats();
  if (stats.fSumw == 0)
    return 0;
  return (axis == 1 ? stats.fSumwx : stats.fSumwy) / stats.fSumw;
}

double
Hist2D::GetRMS(int axis) const
{
  if (axis != 1 && axis != 2)
    throw std::invalid_argument("rootio::Hist2D::GetRMS: axis must be 1 or 2, got " + std::to_string(axis));
  const Stats stats = GetStats();
  if (stats.fSumw == 0)
    return 0;
  // With weight 1 at y = 1 and weight 3 at y = 3, the y mean is 10 / 4 = 2.5 and the second moment
  // 28 / 4 = 7, so the RMS is sqrt(7 - 6.25), about 0.87.
  const double mean = (axis == 1 ? stats.fSumwx : stats.fSumwy) / stats.fSumw;
  const double second = (axis == 1 ? stats.fSumwx2 : stats.fSumwy2) / stats.fSumw;
  return std::sqrt(std::fabs(second - mean * mean));
}

}  // namespace rootio
