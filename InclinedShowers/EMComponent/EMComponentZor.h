#ifndef INCLINEDSHOWERS_EMCOMPONENT_EMCOMPONENTZOR_H
#define INCLINEDSHOWERS_EMCOMPONENT_EMCOMPONENTZOR_H

// EM component model from fitted lateral profiles: S_em / S_mu as the
// quotient of an electromagnetic and a muonic profile, each a function of
// the shower-plane distance and the zenith. Closer than 100 m both switch to
// a power law with an exponential cut-off that joins the outer shape
// continuously at 100 m; beyond 10^3.7 m (about 5 km) both are held at their
// value there. Optionally the ratio is multiplied by (1 + asymmetry), an
// azimuthal correction in the shower plane fitted up to 68° zenith.
// Chosen by tls::EMComponent under "EMComponentZor".
//
// Configuration (children of "EMComponentZor"):
//   <asymmetry> true|false </asymmetry>   apply the azimuthal correction

#include <tls/VEMComponent.h>
#include <utl/Branch.h>

namespace tls {

class EMComponentZor : public VEMComponent {
 public:
  /// Reads the flag "asymmetry" (required; a missing or non-boolean child
  /// throws utl::InvalidConfigurationException naming where) and logs the
  /// option at info level.
  explicit EMComponentZor(utl::Branch branch);
  ~EMComponentZor() override = default;

  /// S_em / S_mu of the station at ground position (`x`, `y`) [m] for a
  /// shower of zenith `theta` and azimuth `phi` [rad]. The zenith is clamped
  /// into [60°, 89°]. With the option on and a clamped zenith ≤ 68° the
  /// ratio carries the azimuthal correction of the station's shower-plane
  /// azimuth. At the core the inner profiles are infinite and the result is
  /// not finite; nothing else is checked.
  double SignalRatio(double x, double y, double, double theta, double phi) override;
  /// 89° = 1.5533430342749532 rad.
  double GetThetaMax() override;
  /// 60° = 1.0471975511965976 rad.
  double GetThetaMin() override;

  /// Whether the azimuthal correction is applied.
  bool GetAsymmetry() const { return fAsymmetry; }

 private:
  // The fitted lateral profiles at log10(shower-plane distance [m]) and
  // zenith [rad]: beyond 100 m (outer) and closer (inner).
  double OuterMuonProfile(double logDistance, double theta) const;
  double OuterEMProfile(double logDistance, double theta) const;
  double InnerMuonProfile(double logDistance, double theta) const;
  double InnerEMProfile(double logDistance, double theta) const;
  // The relative azimuthal asymmetry of the ratio, zenith and shower-plane
  // azimuth in degrees.
  double AzimuthalAsymmetry(double logDistance, double thetaDegrees, double psiDegrees) const;

  const bool fAsymmetry;

  friend class EMComponentZorProfiles;  // white-box access for the tests
};

}  // namespace tls

#endif
