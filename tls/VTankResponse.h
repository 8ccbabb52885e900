#ifndef TLS_VTANKRESPONSE_H
#define TLS_VTANKRESPONSE_H

// Interface of the tank response models: the distribution of the signal [VEM]
// of a water tank crossed by exactly n muons of a shower of zenith theta
// [rad], at distance r [m] from the shower axis, and its folding over a
// Poisson-distributed muon number.
//
// Each model class hands out its single instance through a static
// GetInstance(utl::Branch): a function-local static built from the first
// branch it is given (later branches are ignored; a constructor that throws
// leaves no instance, and the next call tries again). TankResponseFactory
// picks the model by the element's name. A static Create(utl::Branch) of
// each class builds an independent model the caller owns instead.

namespace tls {

class VTankResponse {
 public:
  virtual ~VTankResponse() = default;

  /// Density of `signal` [VEM] when exactly `muons` muons cross the tank.
  virtual double PDF(double signal, double theta, double r, unsigned long muons) const = 0;
  /// Probability that the signal is below `threshold` [VEM] for `muons` muons.
  virtual double CDF(double threshold, double theta, double r, unsigned long muons) const = 0;
  /// Mean signal [VEM] for exactly `muons` muons.
  virtual double Mean(double theta, double r, unsigned long muons) const = 0;
  /// Standard deviation of the signal [VEM] for exactly `muons` muons.
  virtual double StDev(double theta, double r, unsigned long muons) const = 0;
  /// The zenith range [rad] and distance range [m] the model is meant for.
  virtual double GetThetaMin() const = 0;
  virtual double GetThetaMax() const = 0;
  virtual double GetRadiusMin() const = 0;
  virtual double GetRadiusMax() const = 0;

  /// Density of `signal` when the muon number is Poisson-distributed with
  /// mean `muons` ≥ 0. Walks outwards from the mean (at least 5, at most
  /// 1000 steps, each adding n above and n below) until a step adds less
  /// than 1e-10 of the sum; the zero-muon term is never visited. Where the
  /// 1000 steps end while the stop rule still asks for more (means of some
  /// 10^4 and above), the walk goes on until a step adds less than
  /// 1e-17 / mean of the sum or the Poisson weights on both sides are 0,
  /// so no mean up to kMaxFoldedMeanMuons is cut short; a cut walk of a
  /// larger mean gives NaN. A negative or NaN mean, or one of 1e18 or more (no muon count to
  /// start from), gives NaN.
  double PoissonConvolvedPDF(double signal, double theta, double r, double muons) const;

  /// Probability that the signal is below `sThreshold` (`complement` false:
  /// sum upwards from n = 0, with the same stop rule, to n = 999 and, where
  /// that cut it, on up from the first muon number of non-zero weight, as
  /// the outward walk goes on) or above it (`complement` true: walked
  /// outwards from the mean like PoissonConvolvedPDF, summing 1 − CDF).
  /// A negative or NaN mean, or one of 1e18 or more, gives NaN.
  double PoissonConvolvedCDF(double sThreshold, double theta, double r, double muons, bool complement) const;

  /// Mean and standard deviation of the folded signal, by the outward walk
  /// over Mean and Mean² + StDev²; the stop rule follows the mean's sum.
  /// A negative or NaN mean, or one of 1e18 or more, gives NaN for both.
  void PoissonConvolvedMeanAndStDev(double& mean, double& stDev, double theta, double r, double muons) const;

  /// The largest mean the folds above are right for: beyond it a walk that
  /// its 1000 steps cut short would take more than ~10^5 further steps, and
  /// the folds give NaN instead. Programs that take a mean from their user
  /// refuse larger ones.
  static constexpr double kMaxFoldedMeanMuons = 1e9;
};

}  // namespace tls

#endif
