// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_PLAINCONVOLUTION_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_PLAINCONVOLUTION_H

// The Skelmar table's truncated convolution of n−1 muons' histogram with the
// single muon's (InclinedShowers/TankResponse/Skelmar/SkelmarTable.h) as the
// plain double loop: the independent transcription its tests compare with bit
// for bit and its benchmark times beside the table's loading.

#include <cstddef>
#include <vector>

namespace plain {

/// c[i] = Σ_{j ≤ i} r[j]·h[i−j] for every bin i of c, j rising from 0 (r and
/// h at least as long as c).
inline void
TruncatedConvolution(const std::vector<double>& r, const std::vector<double>& h, std::vector<double>& c)
{
  for (std::size_t i = 0; i < c.size(); ++i) {
    double sum = 0;
    for (std::size_t j = 0; j <= i; ++j)
      sum += r[j] * h[i - j];
    c[i] = sum;
  }
}

}  // namespace plain

#endif
