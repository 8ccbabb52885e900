// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/Axis.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace rootio {

namespace {
void
CheckBins(int nbins)
{
  // The cap keeps n + 1 and n + 2 (overflow bin, cells) within an int.
  if (nbins < 1 || nbins > std::numeric_limits<int>::max() - 2)
    throw std::invalid_argument("rootio::Axis: number of bins must be in 1.." +
                                std::to_string(std::numeric_limits<int>::max() - 2) + ", got " + std::to_string(nbins));
}

void
CheckEdges(const std::vector<double>& edges)
{
  for (std::size_t i = 0; i < edges.size(); ++i) {
    // Tested before the order, because NaN makes every comparison false and would slip through the
    // test below.
    if (!std::isfinite(edges[i]))
      throw std::invalid_argument("rootio::Axis: bin edge " + std::to_string(i) + " is not finite");
    if (i > 0 && edges[i] < edges[i - 1])
      throw std::invalid_argument("rootio::Axis: bin edges must increase (edge " + std::to_string(i) + ")");
  }
}
}  // namespace

Axis::Axis(int nbins, double xmin, double xmax) : fNbins(nbins), fXmin(xmin), fXmax(xmax)
{
  CheckBins(nbins);
  if (!std::isfinite(xmin) || !std::isfinite(xmax))
    throw std::invalid_argument("rootio::Axis: axis limits must be finite");
}

Axis::Axis(const std::vector<double>& edges) : fXbins(edges)
{
  // Must precede front() and back(), which need a non-empty vector. Two edges make one bin.
  if (edges.size() < 2)
    throw std::invalid_argument("rootio::Axis: variable bins need at least 2 edges, got " +
                                std::to_string(edges.size()));
  CheckEdges(edges);
  fNbins = static_cast<int>(edges.size() - 1);
  fXmin = edges.front();
  fXmax = edges.back();
}

// Limits and edge values are taken as stored, without the finiteness and order checks of the other
// constructors, so FindBin has to cope with odd ones. The number of edges is checked because the
// bin methods index up to fXbins[fNbins].
Axis::Axis(int nbins, double xmin, double xmax, std::vector<double> edges) :
  fNbins(nbins), fXmin(xmin), fXmax(xmax), fXbins(std::move(edges))
{
  CheckBins(nbins);
  if (!fXbins.empty() && fXbins.size() != static_cast<std::size_t>(nbins) + 1)
    throw std::invalid_argument("rootio::Axis: " + std::to_string(fXbins.size()) + " edges for " +
                                std::to_string(nbins) + " bins");
}

int
Axis::FindBin(double x) const
{
  if (x < fXmin)
    return 0;
  // Written as a negation so that NaN, which fails every comparison, ends in the overflow bin.
  if (!(x < fXmax))
    return fNbins + 1;
  if (fXbins.empty()) {
    // Ten bins on [0, 5) put x = 1.2 at position 10 * 1.2 / 5 = 2.4, which is bin 3.
    const double position = fNbins * (x - fXmin) / (fXmax - fXmin);
    // Always in [0, n] for finite limits; the guard is for infinite ones a file may hold.
    if (!(position < fNbins))
      return fNbins + 1;
    return 1 + int(position);
  }
  // Binary search for the last edge <= x (TMath::BinarySearch); defined even
  // for edges a file stores out of order.
  std::size_t low = 0;
  std::size_t high = fXbins.size();
  // With edges {0, 1, 3, 7} and x = 2, low and high go from 0, 4 to 0, 2 and then 1, 2, so the
  // result is bin 2.
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    if (fXbins[middle] <= x)
      low = middle;
    else
      high = middle;
  }
  const int bin = 1 + static_cast<int>(low);
  // low can reach the last edge when that edge is <= x although x < fXmax, which separately stored
  // limits allow; this gives the overflow bin.
  return bin > fNbins ? fNbins + 1 : bin;
}

double
Axis::GetBinCenter(int bin) const
{
  // Edges {0, 1, 4} have a mean width of 2, so the centre of overflow bin 3 is 0 + 2 * 2 + 1 = 5.
  if (fXbins.empty() || bin < 1 || bin > fNbins) {
    const double width = (fXmax - fXmin) / double(fNbins);
    return fXmin + (double(bin) - 1) * width + 0.5 * width;
  }
  const double width = fXbins[bin] - fXbins[bin - 1];
  return fXbins[bin - 1] + 0.5 * width;
}

double
Axis::GetBinLowEdge(int bin) const
{
  if (!fXbins.empty() && bin > 0 && bin <= fNbins)
    return fXbins[bin - 1];
  const double width = (fXmax - fXmin) / double(fNbins);
  return fXmin + (double(bin) - 1) * width;
}

double
Axis::GetBinUpEdge(int bin) const
{
  if (fXbins.empty() || bin < 1 || bin > fNbins) {
    const double width = (fXmax - fXmin) / double(fNbins);
    return fXmin + bin * width;
  }
  return fXbins[bin];
}

double
Axis::GetBinWidth(int bin) const
{
  if (fXbins.empty())
    return (fXmax - fXmin) / fNbins;
  // Underflow and overflow take the width of the nearest regular bin, not the mean width that the
  // edge and centre methods extrapolate with.
  if (bin > fNbins)
    bin = fNbins;
  if (bin < 1)
    bin = 1;
  return fXbins[bin] - fXbins[bin - 1];
}

}  // namespace rootio
