// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_CONVOLUTION_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_CONVOLUTION_H

// The discrete convolution at the heart of the tabular model's tables, in
// versions for the vector instruction sets of x86-64, chosen at run time.
// Internal to the model (not installed); its tests and benchmarks call each
// version directly.

#include <cstddef>
#include <vector>

namespace TabularTankResponseNS {

/// Instruction sets the convolution is built for, from the slowest.
enum class EConvolutionKernel { eBaseline = 0, eAVX2 = 1, eAVX512 = 2 };

/// Whether this CPU (and operating system) runs `kernel`.
bool IsSupported(EConvolutionKernel kernel);
/// The fastest kernel this CPU runs, unless the environment variable
/// ORVANE_TABULAR_KERNEL ("baseline", "avx2", "avx512") asks for a slower
/// one; read once.
EConvolutionKernel DefaultKernel();
/// "baseline", "avx2" or "avx512".
const char* KernelName(EConvolutionKernel kernel);

/// Discrete convolutions with one kernel, reusing its buffers from one call
/// to the next. One per thread.
class Convolver {
 public:
  /// `kernel` must be supported.
  explicit Convolver(EConvolutionKernel kernel = DefaultKernel());

  /// out[i] = Σ_j p[j]·h[i − j] for i = 0 … np + nh − 2, the sum over the j
  /// with 0 ≤ j < np and 0 ≤ i − j < nh taken in increasing j, from 0, each
  /// product rounded before it is added (no fused multiply-add). Every
  /// kernel gives the same bits. Written for non-negative p and h: terms
  /// that are zero are not added, which leaves such sums unchanged. `out`
  /// must not overlap the inputs; np and nh must be at least 1.
  void Convolve(const double* p, std::size_t np, const double* h, std::size_t nh, double* out);

  /// Takes the memory that convolutions of up to np by nh elements need,
  /// so that they allocate nothing.
  void Reserve(std::size_t np, std::size_t nh);

 private:
  // The shifted copies of p the kernel reads, one per vector lane.
  std::size_t Lanes() const;
  // Each copy a whole number of 64-byte lines long.
  static std::size_t CopyLength(std::size_t np);
  std::size_t BufferLength(std::size_t np, std::size_t nh) const;

  EConvolutionKernel fKernel;
  std::vector<double> fBuffer;
};

}  // namespace TabularTankResponseNS

#endif
