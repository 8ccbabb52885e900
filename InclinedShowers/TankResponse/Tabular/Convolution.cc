// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/Tabular/Convolution.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

namespace {

// GCC vector types of 2, 4 and 8 doubles (SSE2, AVX2, AVX-512 registers).
template <std::size_t kLanes>
struct VectorOf;
template <>
struct VectorOf<2> {
  typedef double Type __attribute__((vector_size(16)));
};
template <>
struct VectorOf<4> {
  typedef double Type __attribute__((vector_size(32)));
};
template <>
struct VectorOf<8> {
  typedef double Type __attribute__((vector_size(64)));
};

constexpr std::size_t kMaxLanes = 8;
// Zeros on either side of p and h: enough for the widest tile and group.
constexpr std::size_t kPadding = 144;

// Copies of p with kPadding zeros on either side, copy t shifted by t
// elements, each starting on a 64-byte boundary.
struct ShiftedCopies {
  std::size_t fN = 0;
  const double* fCopies[kMaxLanes] = {};
};

// The sums for all outputs, kRows vectors of kLanes consecutive outputs at a
// time (a tile). Each output is one lane of an accumulator that stays in a
// register while the tile's terms are added in increasing j, so every lane
// adds exactly the terms of the plain sum, in its order; the kRows
// independent accumulators keep the adders busy despite their latency.
//
// The terms of output i run over j = i − q as q falls, so each step moves
// the window read from p by one element. Read in place, most windows would
// straddle two cache lines and halve the loads' speed; instead `shifted`
// holds kLanes copies of the padded p, copy t starting t elements later and
// each aligned to a vector, so that every window is an aligned vector of
// one of them: the steps run in groups of kLanes, step t of a group reading
// copy t.
template <std::size_t kLanes, std::size_t kRows>
[[gnu::always_inline]] inline void
Tiles(const ShiftedCopies& shifted, const double* const h, const std::size_t nh, double* const out)
{
  using Vector = typename VectorOf<kLanes>::Type;
  constexpr std::size_t kTile = kLanes * kRows;
  static_assert(kTile + kLanes <= kPadding, "a tile must not read past the padding");
  const std::size_t np = shifted.fN;
  const std::size_t nOut = np + nh - 1;
  for (std::size_t i0 = 0; i0 < nOut; i0 += kTile) {
    // The h indices q that meet any output of the tile, widened to whole
    // groups whose first window is aligned; `h` has kLanes zeros on either
    // side for the widening, and lanes whose j lies outside p read the
    // padding's zeros: products that add +0, which changes no sum.
    const std::size_t qHigh = std::min(nh - 1, i0 + kTile - 1);
    const std::size_t qLow = i0 + 1 > np ? i0 + 1 - np : 0;
    const std::size_t qStart = qHigh + (i0 + kPadding - qHigh) % kLanes;
    const std::size_t groups = (qStart - qLow) / kLanes + 1;
    Vector sum[kRows] = {};
    for (std::size_t g = 0; g < groups; ++g) {
      const std::size_t q = qStart - g * kLanes;
      const std::size_t window = i0 + kPadding - q;  // a multiple of kLanes
#pragma GCC unroll 8
      for (std::size_t t = 0; t < kLanes; ++t) {
        Vector factor;
        for (std::size_t lane = 0; lane < kLanes; ++lane)
          factor[lane] = h[static_cast<std::ptrdiff_t>(q) - static_cast<std::ptrdiff_t>(t)];
        const Vector* const terms = reinterpret_cast<const Vector*>(shifted.fCopies[t] + window);
#pragma GCC unroll 16
        for (std::size_t row = 0; row < kRows; ++row)
          sum[row] += factor * terms[row];
      }
    }
    if (i0 + kTile <= nOut) {
      std::memcpy(out + i0, sum, sizeof sum);
    } else {
      double last[kTile];
      std::memcpy(last, sum, sizeof sum);
      std::copy(last, last + (nOut - i0), out + i0);
    }
  }
}

// Eight accumulators cover the adders' latency at two additions per cycle
// and leave room, even among AVX2's 16 registers, for the factor and the
// products; more rows measured slower.
__attribute__((target("avx512f"))) void
ConvolveAVX512(const ShiftedCopies& shifted, const double* h, std::size_t nh, double* out)
{
  Tiles<8, 8>(shifted, h, nh, out);
}

__attribute__((target("avx2"))) void
ConvolveAVX2(const ShiftedCopies& shifted, const double* h, std::size_t nh, double* out)
{
  Tiles<4, 8>(shifted, h, nh, out);
}

void
ConvolveBaseline(const ShiftedCopies& shifted, const double* h, std::size_t nh, double* out)
{
  Tiles<2, 8>(shifted, h, nh, out);
}

// The range [first, last) outside which x is zero.
void
NonZeroRange(const double* x, const std::size_t n, std::size_t& first, std::size_t& last)
{
  first = 0;
  while (first < n && x[first] == 0)
    ++first;
  last = n;
  while (last > first && x[last - 1] == 0)
    --last;
}

EConvolutionKernel
KernelFromEnvironment()
{
  EConvolutionKernel best = EConvolutionKernel::eBaseline;
  for (const EConvolutionKernel kernel : {EConvolutionKernel::eAVX2, EConvolutionKernel::eAVX512})
    if (IsSupported(kernel))
      best = kernel;
  const char* const wanted = std::getenv("ORVANE_TABULAR_KERNEL");
  if (!wanted)
    return best;
  for (const EConvolutionKernel kernel :
       {EConvolutionKernel::eBaseline, EConvolutionKernel::eAVX2, EConvolutionKernel::eAVX512})
    if (KernelName(kernel) == std::string(wanted) && static_cast<int>(kernel) <= static_cast<int>(best))
      return kernel;
  return best;
}

}  // namespace

bool
IsSupported(const EConvolutionKernel kernel)
{
  __builtin_cpu_init();
  switch (kernel) {
    case EConvolutionKernel::eAVX512:
      return __builtin_cpu_supports("avx512f");
    case EConvolutionKernel::eAVX2:
      return __builtin_cpu_supports("avx2");
    case EConvolutionKernel::eBaseline:
      return true;
  }
  return false;
}

EConvolutionKernel
DefaultKernel()
{
  static const EConvolutionKernel kernel = KernelFromEnvironment();
  return kernel;
}

const char*
KernelName(const EConvolutionKernel kernel)
{
  switch (kernel) {
    case EConvolutionKernel::eAVX512:
      return "avx512";
    case EConvolutionKernel::eAVX2:
      return "avx2";
    case EConvolutionKernel::eBaseline:
      return "baseline";
  }
  return "unknown";
}

Convolver::Convolver(const EConvolutionKernel kernel) : fKernel(kernel) {}

std::size_t
Convolver::Lanes() const
{
  return fKernel == EConvolutionKernel::eAVX512 ? 8 : fKernel == EConvolutionKernel::eAVX2 ? 4 : 2;
}

std::size_t
Convolver::CopyLength(const std::size_t np)
{
  return (np + 2 * kPadding + 7) / 8 * 8;
}

std::size_t
Convolver::BufferLength(const std::size_t np, const std::size_t nh) const
{
  return Lanes() * CopyLength(np) + (nh + 2 * kPadding) + 8;
}

void
Convolver::Reserve(const std::size_t np, const std::size_t nh)
{
  fBuffer.reserve(BufferLength(np, nh));
}

void
Convolver::Convolve(const double* const p, const std::size_t np, const double* const h, const std::size_t nh,
                    double* const out)
{
  const std::size_t nOut = np + nh - 1;
  // Leading and trailing zeros of either input add nothing; the sums over
  // the rest keep their order, shifted by the zeros left out.
  std::size_t pFirst = 0, pLast = 0, hFirst = 0, hLast = 0;
  NonZeroRange(p, np, pFirst, pLast);
  NonZeroRange(h, nh, hFirst, hLast);
  if (pFirst == pLast || hFirst == hLast) {
    std::fill(out, out + nOut, 0.);
    return;
  }
  std::fill(out, out + pFirst + hFirst, 0.);
  std::fill(out + (pLast - 1) + (hLast - 1) + 1, out + nOut, 0.);

  const std::size_t nP = pLast - pFirst;
  const std::size_t nH = hLast - hFirst;
  const std::size_t length = CopyLength(nP);
  fBuffer.resize(BufferLength(nP, nH));
  const std::size_t lanes = Lanes();
  double* const base = fBuffer.data() + (8 - reinterpret_cast<std::uintptr_t>(fBuffer.data()) / sizeof(double) % 8) % 8;
  ShiftedCopies shifted;
  shifted.fN = nP;
  for (std::size_t t = 0; t < lanes; ++t) {
    double* const copy = base + t * length;
    // copy[k] = p[pFirst + k + t − kPadding] where that lies in p, else 0.
    const std::size_t begin = kPadding - t;
    std::fill(copy, copy + begin, 0.);
    std::copy(p + pFirst, p + pLast, copy + begin);
    std::fill(copy + begin + nP, copy + length, 0.);
    shifted.fCopies[t] = copy;
  }
  double* const paddedH = base + lanes * length;
  std::fill(paddedH, paddedH + kPadding, 0.);
  std::copy(h + hFirst, h + hLast, paddedH + kPadding);
  std::fill(paddedH + kPadding + nH, paddedH + 2 * kPadding + nH, 0.);

  void (*const convolve)(const ShiftedCopies&, const double*, std::size_t, double*) =
      fKernel == EConvolutionKernel::eAVX512 ? ConvolveAVX512
      : fKernel == EConvolutionKernel::eAVX2 ? ConvolveAVX2
                                             : ConvolveBaseline;
  convolve(shifted, paddedH + kPadding, nH, out + pFirst + hFirst);
}

}  // namespace TabularTankResponseNS
