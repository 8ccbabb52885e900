// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_FASTMATH_H
#define TANKRESPONSE_FASTMATH_H

// Arithmetic for the sampler's hot path (TankResponse::GetPe): rounding
// equal to std::round's, and a decimal logarithm and power of ten several
// times faster than the C library's, close to them but not equal, used only
// where a margin far wider than their error proves that the rounded sample
// comes out the same. Both reduce the argument with a small table and
// finish with a short polynomial evaluated in two halves at once (Estrin's
// scheme), so that the chain of dependent operations stays short. Internal
// to the simulator (not installed).

#include <cmath>
#include <cstdint>
#include <cstring>

namespace TabulatedTankSimulatorNS {
namespace FastMath {

/// Bound on the absolute error of FastLog10 and the relative error of
/// FastExp10 against the exact values, with room to spare (the tests
/// measure below 1e-13 for both over their whole ranges).
constexpr double kErrorBound = 1e-12;

/// std::round (halves away from zero, the sign of zero kept) without the
/// library call: below 2^52 the truncation through an integer is exact, and
/// so is the difference from it; from 2^52 on every double is whole.
inline double
RoundHalfAway(const double x)
{
  if (!(std::fabs(x) < 4503599627370496.0))
    return x;
  const double whole = static_cast<double>(static_cast<long long>(x));
  const double rest = x - whole;
  if (rest >= 0.5)
    return whole + 1;
  if (rest <= -0.5)
    return whole - 1;
  return std::copysign(whole, x);
}

/// The tables of both functions, built once (GetInstance) and only read.
class DecimalPowers {
 public:
  DecimalPowers()
  {
    for (int i = 0; i < 128; ++i) {
      fInverse[i] = 1 / (1 + (i + 0.5) / 128);
      fLog10[i] = -std::log10(fInverse[i]);
    }
    for (int j = 0; j < 64; ++j)
      fExp2[j] = std::exp2(j / 64.0);
  }

  static const DecimalPowers& GetInstance()
  {
    static const DecimalPowers instance;
    return instance;
  }

  /// log10(x) for a positive, finite, normal x: with x = m·2^e, m in
  /// [1, 2), and c the table's inverse of the centre of m's 128th,
  /// log10 m = log10(1 + r) − log10 c with r = m·c − 1, |r| < 1/250, by the
  /// series of ln(1 + r) to r^6 (the rest below 1e-17); e·log10 2 with the
  /// constant split in two so that the product with e stays exact.
  double Log10(const double x) const
  {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>(bits >> 52) - 1023;
    const unsigned i = static_cast<unsigned>(bits >> 45) & 127;
    bits = (bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL;
    double m;
    std::memcpy(&m, &bits, sizeof m);
    const double r = m * fInverse[i] - 1;
    const double r2 = r * r;
    const double lnOnePlusR = r + r2 * (-0.5 + r * (1.0 / 3)) + (r2 * r2) * (-0.25 + r * 0.2 - r2 * (1.0 / 6));
    constexpr double kLog10Of2High = 3.01029995663611771306e-01;  // with its last 21 bits zero
    constexpr double kLog10Of2Low = 3.69423907715893078616e-13;
    constexpr double kInverseLn10 = 0.43429448190325182765;
    return (exponent * kLog10Of2High + fLog10[i]) + (lnOnePlusR * kInverseLn10 + exponent * kLog10Of2Low);
  }

  /// 10^y for |y| < 300: 2^t with t = y·log2 10 split as k/64 + f, k whole
  /// and |f| ≤ 1/128; 2^t = 2^(k/64)·e^(f·ln 2), the first from the table
  /// and the exponent bits, the second by its Taylor series to the 5th
  /// power (the rest below 1e-16). The product y·log2 10 rounds by up to
  /// 7e-14 relative to the result.
  double Exp10(const double y) const
  {
    constexpr double kLog2Of10 = 3.32192809488736234787;
    constexpr double kLn2 = 0.69314718055994530942;
    constexpr double kRoundToWhole = 6755399441055744.0;  // 1.5·2^52
    const double t = y * kLog2Of10;
    const double k = (t * 64 + kRoundToWhole) - kRoundToWhole;
    const double x = (t - k * (1.0 / 64)) * kLn2;
    const double x2 = x * x;
    const double expX = (1 + x) + x2 * (0.5 + x * (1.0 / 6)) + (x2 * x2) * (1.0 / 24 + x * (1.0 / 120));
    const std::int64_t whole = static_cast<std::int64_t>(k);
    const std::uint64_t scaleBits = static_cast<std::uint64_t>((whole >> 6) + 1023) << 52;
    double scale;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    return expX * fExp2[whole & 63] * scale;
  }

 private:
  double fInverse[128];  // 1 / (1 + (i + ½)/128)
  double fLog10[128];    // −log10 of fInverse[i]
  double fExp2[64];      // 2^(j/64)
};

}  // namespace FastMath
}  // namespace TabulatedTankSimulatorNS

#endif
