// SPDX-License-Identifier: BSD-3-Clause
// Row-major strides and the conversion between linear positions and indices.

#include <InclinedShowers/MuonProfile/Parametric/IndexProcessor.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using ParametricMuonProfileNS::IndexProcessor;

TEST(IndexProcessor, StridesAreProductsOfTheTrailingExtents)
{
  const IndexProcessor<6> ip({2, 3, 2, 4, 5, 2});
  // Each stride counts the dimension's own extent too: 2, then 5·2 = 10, 4·10 = 40, up to 2·240 =
  // 480. One step of index i therefore moves the position by stride i + 1, and stride 0 equals the
  // size.
  const std::size_t expected[6] = {480, 240, 80, 40, 10, 2};
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(ip.GetStride(i), expected[i]) << i;
  EXPECT_EQ(ip.GetSize(), 480u);
}

TEST(IndexProcessor, LastPositionHasTheLastIndexOfEveryDimension)
{
  const IndexProcessor<6> ip({2, 3, 2, 4, 5, 2});
  std::size_t index[6];
  ip.Delinearize(479, index);
  // 479 = 1·240 + 2·80 + 1·40 + 3·10 + 4·2 + 1, the largest position in a table of 480.
  const std::size_t expected[6] = {1, 2, 1, 3, 4, 1};
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(index[i], expected[i]) << i;
}

TEST(IndexProcessor, PositionsFollowRowMajorOrderAndRoundTrip)
{
  const IndexProcessor<6> ip({2, 3, 2, 4, 5, 2});
  std::size_t position = 0;
  for (std::size_t a = 0; a < 2; ++a)
    for (std::size_t b = 0; b < 3; ++b)
      for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t d = 0; d < 4; ++d)
          for (std::size_t e = 0; e < 5; ++e)
            for (std::size_t f = 0; f < 2; ++f, ++position) {
              const std::size_t expected[6] = {a, b, c, d, e, f};
              std::size_t index[6];
              ip.Delinearize(position, index);
              for (std::size_t i = 0; i < 6; ++i)
                ASSERT_EQ(index[i], expected[i]) << position << " " << i;
              // 999 lies outside the 480 positions, so a Linearize that leaves its output alone
              // cannot pass.
              std::size_t back = 999;
              ip.Linearize(expected, back);
              ASSERT_EQ(back, position);
            }
}

TEST(IndexProcessor, ExtentsOfOneCollapseToZeroIndices)
{
  const IndexProcessor<6> ip({1, 2, 2, 1, 1, 2});
  EXPECT_EQ(ip.GetSize(), 8u);
  std::size_t index[6];
  ip.Delinearize(6, index);  // the third stored value of a J = 2 table
  // An extent of 1 has the single index 0; the other three dimensions split 6 as 1·4 + 1·2 + 0·1.
  const std::size_t expected[6] = {0, 1, 1, 0, 0, 0};
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(index[i], expected[i]) << i;
}

TEST(IndexProcessor, RejectsAWrongNumberOfExtents)
{
  EXPECT_THROW(IndexProcessor<6>({2, 3, 2, 4, 5}), std::invalid_argument);
  EXPECT_THROW(IndexProcessor<6>({2, 3, 2, 4, 5, 2, 1}), std::invalid_argument);
}

TEST(IndexProcessor, RejectsAnElementCountBeyondSizeT)
{
  // The product is 2^68, which wraps to 0 in 64 bits, so the wrapped product would look like an
  // empty table.
  EXPECT_THROW(IndexProcessor<6>({1ul << 22, 1ul << 22, 2, 1ul << 22, 1, 2}), std::length_error);
}

TEST(IndexProcessor, PositionsBeyondTheTableThrow)
{
  // Positions run from 0 to 479, which makes 480 the first one past the end.
  std::size_t index[6];
  EXPECT_THROW(IndexProcessor<6>({2, 3, 2, 4, 5, 2}).Delinearize(480, index), std::out_of_range);
  // An empty table has no positions (and strides of 0 are never divided by).
  EXPECT_THROW(IndexProcessor<6>({2, 0, 2, 4, 5, 2}).Delinearize(0, index), std::out_of_range);
}

}  // namespace
