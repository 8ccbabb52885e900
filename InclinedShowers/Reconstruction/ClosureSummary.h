// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_RECONSTRUCTION_CLOSURESUMMARY_H
#define INCLINEDSHOWERS_RECONSTRUCTION_CLOSURESUMMARY_H

// How well fitted muon scales recover the simulated ones: over the
// converged fits, the bias of N19_fit / N19_true − 1, the mean and width of
// the pulls (N19_fit − N19_true) / σ, and the resolution (the spread of
// N19_fit / N19_true), each with its statistical error.

#include <InclinedShowers/Reconstruction/InclinedEvent.h>
#include <InclinedShowers/Reconstruction/MuonScaleFit.h>

#include <cstddef>
#include <vector>

namespace tls {

struct ClosureSummary {
  /// A mean or a standard deviation with its error.
  struct Estimate {
    double fValue = 0;
    double fError = 0;
  };

  std::size_t fEvents = 0;     ///< events fitted
  std::size_t fConverged = 0;  ///< of them, fits that converged (the rest is left out)
  Estimate fBias;              ///< mean of N19_fit / N19_true − 1, error s/√n
  Estimate fPullMean;          ///< mean pull, error s/√n
  Estimate fPullWidth;         ///< standard deviation of the pulls, error s/√(2(n − 1))
  Estimate fResolution;        ///< standard deviation of N19_fit / N19_true, error s/√(2(n − 1))

  /// The summary of `fits` of simulated `events` (same order, same size;
  /// each event needs its fN19True). Throws std::invalid_argument when the
  /// sizes differ or an event has no true N19. With fewer than two
  /// converged fits the estimates are NaN.
  static ClosureSummary Of(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits);

  /// Per converged fit, in order: N19_fit / N19_true and the pull.
  static void Ratios(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits,
                     std::vector<double>& ratios, std::vector<double>& pulls);
};

}  // namespace tls

#endif
