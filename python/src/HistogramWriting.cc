// SPDX-License-Identifier: BSD-3-Clause
#include "HistogramWriting.h"

#include <RootIO/Writer.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace orvane::python {

namespace {

// An axis of the given edges: equal bins when the edges are exactly those
// of equal bins between the first and last (so that they read back
// unchanged), else variable bins.
rootio::Axis
AxisOf(const std::vector<double>& edges, const std::string& title)
{
  if (edges.size() < 2)
    throw std::invalid_argument("an axis needs at least 2 edges, got " + std::to_string(edges.size()));
  // Variable bins check that the edges are finite and increasing.
  rootio::Axis axis(edges);
  const int n = static_cast<int>(edges.size()) - 1;
  const rootio::Axis equal(n, edges.front(), edges.back());
  bool same = true;
  for (int bin = 1; bin <= n + 1 && same; ++bin)
    same = equal.GetBinLowEdge(bin) == edges[static_cast<std::size_t>(bin - 1)];
  if (same)
    axis = equal;
  axis.SetTitle(title);
  return axis;
}

void
Fill(rootio::Histogram& h, const HistogramToWrite& w)
{
  if (w.fContents.size() != static_cast<std::size_t>(h.GetNcells()))
    throw std::invalid_argument("histogram '" + w.fName + "': " + std::to_string(w.fContents.size()) +
                                " contents for " + std::to_string(h.GetNcells()) + " cells");
  for (std::size_t cell = 0; cell < w.fContents.size(); ++cell)
    h.SetBinContent(static_cast<int>(cell), w.fContents[cell]);
  if (!w.fSumw2.empty())
    h.SetSumw2(w.fSumw2);
}

}  // namespace

void
RequireWritable(const HistogramToWrite& w)
{
  const std::string what = "histogram '" + w.fName + "'";
  if (w.fEdges.empty() || w.fEdges.size() > 2)
    throw std::invalid_argument(what + ": 1 or 2 axes are needed, not " + std::to_string(w.fEdges.size()));
  if (w.fAxisTitles.size() != w.fEdges.size())
    throw std::invalid_argument(what + ": " + std::to_string(w.fEdges.size()) + " axis titles are needed, not " +
                                std::to_string(w.fAxisTitles.size()));
  std::size_t cells = 1;
  for (const std::vector<double>& edges : w.fEdges) {
    // The axes count bins in an int; a histogram of 2^30 cells is past any use.
    constexpr std::size_t kMaxBins = 1 << 30;
    if (edges.size() < 2 || edges.size() - 1 > kMaxBins)
      throw std::invalid_argument(what + ": an axis needs 2 to 2^30 + 1 edges, not " + std::to_string(edges.size()));
    for (std::size_t k = 0; k < edges.size(); ++k)
      if (!std::isfinite(edges[k]) || (k > 0 && !(edges[k] > edges[k - 1])))
        throw std::invalid_argument(what + ": edges must be finite and strictly increasing");
    cells *= edges.size() + 1;
    if (cells > kMaxBins)
      throw std::invalid_argument(what + ": more than 2^30 cells");
  }
  if (w.fContents.size() != cells)
    throw std::invalid_argument(what + ": " + std::to_string(cells) + " cells (under- and overflow included) need as " +
                                "many contents, not " + std::to_string(w.fContents.size()));
  if (!w.fSumw2.empty() && w.fSumw2.size() != cells)
    throw std::invalid_argument(what + ": " + std::to_string(cells) + " cells need as many variances, not " +
                                std::to_string(w.fSumw2.size()));
}

void
WriteHistograms(const std::string& path, const std::vector<HistogramToWrite>& histograms, const int compression)
{
  for (const HistogramToWrite& w : histograms)
    RequireWritable(w);
  rootio::Writer out(path, compression);
  for (const HistogramToWrite& w : histograms) {
    const rootio::Axis x = AxisOf(w.fEdges[0], w.fAxisTitles[0]);
    if (w.fEdges.size() == 1) {
      rootio::Hist1D h(w.fName, w.fTitle, x);
      Fill(h, w);
      h.ResetStats();
      out.Write(h, w.fDirectory);
    } else {
      rootio::Hist2D h(w.fName, w.fTitle, x, AxisOf(w.fEdges[1], w.fAxisTitles[1]));
      Fill(h, w);
      // The stored sums stay 0, so that readers take mean and RMS from the
      // bins, as ROOT does after SetBinContent; entries as ROOT's ResetStats.
      double sum = 0;
      for (int iy = 1; iy <= h.GetNbinsY(); ++iy)
        for (int ix = 1; ix <= h.GetNbinsX(); ++ix)
          sum += h.GetBinContent(ix, iy);
      h.SetEntries(std::fabs(sum));
      out.Write(h, w.fDirectory);
    }
  }
  out.Close();
}

}  // namespace orvane::python
