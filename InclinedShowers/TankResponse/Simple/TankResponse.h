#ifndef INCLINEDSHOWERS_TANKRESPONSE_SIMPLE_TANKRESPONSE_H
#define INCLINEDSHOWERS_TANKRESPONSE_SIMPLE_TANKRESPONSE_H

/// Signal of muons in a tank, as a Gaussian whose mean follows the mean
/// track length and whose width follows the spread of track lengths.
/// Obtained through tls::TankResponseFactory under "SimpleTankResponse";
/// the distance r plays no part.
///
/// Configuration (children of "SimpleTankResponse", each times its unit):
///   <ParameterMean> p0 … p5 </ParameterMean>    relative correction of the mean
///   <ParameterSigma> q0 … q4 </ParameterSigma>  second moment of the track
///                                               length [m²] as a polynomial
///                                               in the zenith in degrees

#include <tls/VTankResponse.h>
#include <utl/Branch.h>

#include <memory>
#include <vector>

namespace SimpleTankResponseNS {

class TankResponse : public tls::VTankResponse {
 public:
  /// The configuration element's name, by which the factory and the tool
  /// know the model.
  static constexpr const char* kElementName = "SimpleTankResponse";

  /// The one simple model of the process, built from the first branch
  /// passed in. Throws utl::InvalidConfigurationException when a parameter
  /// list has fewer values than the formulas use.
  static TankResponse& GetInstance(utl::Branch branch);
  /// A simple model of its own, built from `branch` as GetInstance builds
  /// the shared one (same output and exceptions) and owned by the caller:
  /// two configurations give two independent models.
  static std::unique_ptr<tls::VTankResponse> Create(const utl::Branch& branch);

  /// Gaussian density of `signal` [VEM] for `muons` muons at `theta` [rad];
  /// `theta` is not clamped to the model's range. For `muons` = 0 or a
  /// non-positive width the density is 0 (no signal can be spread); a NaN
  /// `theta` gives NaN.
  double PDF(double signal, double theta, double r, unsigned long muons) const override;
  /// Probability of a signal below `threshold`. For `muons` = 0 or a
  /// non-positive width, the step at the mean: 0 below it, 1 from it on.
  double CDF(double threshold, double theta, double r, unsigned long muons) const override;
  /// The mean signal, 0 for no muons.
  double Mean(double theta, double r, unsigned long muons) const override;
  /// The width √n · 0.2586… · (second moment − mean track length²); may be
  /// non-positive for parameters that make the track variance so.
  double StDev(double theta, double r, unsigned long muons) const override;
  /// 60° and 88°.
  double GetThetaMin() const override;
  double GetThetaMax() const override;
  /// 0 and the largest finite double.
  double GetRadiusMin() const override;
  double GetRadiusMax() const override;

 private:
  explicit TankResponse(const utl::Branch& branch);
  ~TankResponse() override = default;
  TankResponse(const TankResponse&) = delete;
  TankResponse& operator=(const TankResponse&) = delete;

  void CalculateAverageAndSigma(double& mean, double& sigma, double theta, unsigned long muons) const;

  const double fVerticalTankTrackLength;
  std::vector<double> fParMean;
  std::vector<double> fParSigma;
};

}  // namespace SimpleTankResponseNS

#endif
