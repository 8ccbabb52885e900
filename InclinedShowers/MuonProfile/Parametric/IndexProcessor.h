// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_INDEXPROCESSOR_H
#define INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_INDEXPROCESSOR_H

/// Converts between the row-major linear position of an element of an
/// N-dimensional table and its N indices (the last index varying fastest).
/// The parametric muon profile uses it with N = 6 to lay the stored
/// coefficients of its tables out in order.

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace ParametricMuonProfileNS {

template <std::size_t N>
class IndexProcessor {
  static_assert(N >= 1, "a table has at least one dimension");

 public:
  /// Strides of a table with these N extents: stride i is the product of
  /// extents i to N−1, so stride 0 is the element count. Throws
  /// std::invalid_argument unless there are exactly N extents, and
  /// std::length_error when the element count does not fit in a size_t.
  explicit IndexProcessor(const std::vector<std::size_t>& extent)
  {
    if (extent.size() != N)
      throw std::invalid_argument("IndexProcessor: expected " + std::to_string(N) + " extents, got " +
                                  std::to_string(extent.size()));
    fStride[N - 1] = extent[N - 1];
    for (std::size_t i = N - 1; i-- > 0;)
      if (__builtin_mul_overflow(extent[i], fStride[i + 1], &fStride[i]))
        throw std::length_error("IndexProcessor: the element count overflows");
  }

  /// Number of elements of the table.
  std::size_t GetSize() const { return fStride[0]; }
  /// Stride i, 0 ≤ i < N.
  std::size_t GetStride(const std::size_t i) const { return fStride.at(i); }

  /// The N indices of linear position `j`, written to index[0..N−1].
  /// Throws std::out_of_range unless j < GetSize() (so an empty table has
  /// no positions, and no stride of 0 is ever divided by).
  void Delinearize(const std::size_t j, std::size_t* const index) const
  {
    if (j >= fStride[0])
      throw std::out_of_range("IndexProcessor: position " + std::to_string(j) + " is beyond the " +
                              std::to_string(fStride[0]) + " elements");
    std::size_t rest = j;
    for (std::size_t i = 0; i + 1 < N; ++i) {
      index[i] = rest / fStride[i + 1];
      rest = rest % fStride[i + 1];
    }
    index[N - 1] = rest;
  }

  /// The linear position `j` of the indices index[0..N−1]; each index is
  /// expected below its extent (larger ones give positions that belong to
  /// other elements or lie beyond the table).
  void Linearize(const std::size_t* const index, std::size_t& j) const
  {
    j = index[N - 1];
    for (std::size_t i = 0; i + 1 < N; ++i)
      j += index[i] * fStride[i + 1];
  }

 private:
  std::array<std::size_t, N> fStride{};
};

}  // namespace ParametricMuonProfileNS

#endif
