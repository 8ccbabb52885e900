// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_PLAINLEVELS_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_PLAINLEVELS_H

// The tabular model's tables of one node (InclinedShowers/TankResponse/
// Tabular/TankResponse.h) by the convolution sums and the Gaussian tail taken
// term by term, without the library's kernels: the independent transcription
// its tests compare with bit for bit and its build benchmark measures against.

#include <utl/MathFunctions.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace TabularTankResponseNS {

/// The cumulative tables of 1 … nMuons muons of the single-muon histogram
/// h (bins of width ds [VEM]) by the density and cumulative phases written
/// out plainly: the convolution as a gather over j for every output bin, and
/// the Gaussian evaluated for every tail bin. Sets the single-muon mean and
/// sigma [VEM].
inline std::vector<std::vector<double>>
PlainLevels(const std::vector<double>& h, const double ds, const std::size_t nMuons, double& mean, double& sigma)
{
  const std::size_t n = h.size();
  std::vector<std::vector<double>> v(nMuons);
  for (std::size_t m = 0; m < nMuons; ++m) {
    v[m].assign((m + 1) * n + 1, 0.);
    if (m == 0) {
      double sum = 0, vsum = 0, vvsum = 0;
      for (std::size_t i = 0; i < n; ++i) {
        v[0][i + 1] = h[i];
        sum += h[i];
        vsum += (i + 0.5) * h[i];
        vvsum += (double(i) * (i + 1) + 1. / 3) * h[i];
      }
      vsum *= ds;
      vvsum *= ds * ds;
      mean = vsum / sum;
      sigma = std::sqrt(vvsum / sum - mean * mean);
      continue;
    }
    for (std::size_t i = 0; i < (m + 1) * n; ++i) {
      double s = 0;
      for (std::size_t j = (i < n ? 0 : i - n + 1); j <= std::min(i, m * n - 1); ++j)
        s += v[m - 1][j + 1] * v[0][i - j + 1];
      v[m][i + 1] = s;
    }
  }
  for (std::size_t m = 0; m < nMuons; ++m) {
    const std::size_t length = (m + 1) * n;
    std::size_t pos = 0;
    while (pos < length && v[m][pos + 1] > 0) {
      v[m][pos + 1] += v[m][pos];
      ++pos;
    }
    const double mu = (m + 1) * mean;
    const double sd = std::sqrt(m + 1.) * sigma;
    const double cTrans = utl::NormalCDF((pos + 0.5) * ds, mu, sd);
    for (std::size_t j = 0; j < pos; ++j)
      v[m][j] = cTrans / v[m][pos] * v[m][j];
    for (std::size_t j = pos; j < length; ++j)
      v[m][j] = utl::NormalCDF((j + 0.5) * ds, mu, sd);
  }
  return v;
}

}  // namespace TabularTankResponseNS

#endif
