#ifndef INCLINEDSHOWERS_RECONSTRUCTION_CLOSURESUMMARY_H
#define INCLINEDSHOWERS_RECONSTRUCTION_CLOSURESUMMARY_H

// How well fitted muon scales recover the simulated ones: over the
// converged fits, the bias of N19_fit / N19_true − 1, the mean and width of
// the pulls (N19_fit − N19_true) / σ, the resolution (the spread of
// N19_fit / N19_true) and the coverage of [n19_lower, n19_upper], each with
// its statistical error; and where the fits measured the core, its mean
// residual, spread and pulls (residual / √covariance) per coordinate.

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
  Estimate fCoverage;          ///< fraction with N19_true in [fLower, fUpper], binomial error
  /// The core, x then y; NaN unless every converged fit has a covariance
  /// and every event its true core.
  Estimate fCoreBias[2];        ///< mean of core − true core [m]
  Estimate fCoreResolution[2];  ///< its standard deviation [m]
  Estimate fCorePullMean[2];    ///< mean of (core − true core) / √cov
  Estimate fCorePullWidth[2];   ///< standard deviation of those pulls

  /// The summary of `fits` of simulated `events` (same order, same size;
  /// each event needs its fN19True). Throws std::invalid_argument when the
  /// sizes differ or an event has no true N19. With fewer than two
  /// converged fits the estimates are NaN.
  static ClosureSummary Of(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits);

  /// Per converged fit, in order: N19_fit / N19_true and the pull.
  static void Ratios(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits,
                     std::vector<double>& ratios, std::vector<double>& pulls);

  /// Per converged fit with a core covariance, in order: the core's
  /// residuals [m] and pulls, x and y.
  static void CoreResiduals(const std::vector<InclinedEvent>& events, const std::vector<MuonScaleFit>& fits,
                            std::vector<double> residuals[2], std::vector<double> pulls[2]);
};

}  // namespace tls

#endif
