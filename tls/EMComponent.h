#ifndef TLS_EMCOMPONENT_H
#define TLS_EMCOMPONENT_H

// The EM component model a framework module keeps: built from one element of
// its configuration, whose own name picks the model, and forwarding the
// queries to it:
//   "SimpleEMComponent"  tls::SimpleEMComponent
//   "EMComponentZor"     tls::EMComponentZor (child "asymmetry")
//   "ZeroEMComponent"    tls::ZeroEMComponent
// (the table of tls::EMComponentModels, tls/ModelRegistry.h). Names are
// compared exactly, case included. Copies share the one model, which lives
// as long as the last copy. The selector adds no state, so it may be
// queried from several threads at once, as the models may. It is itself a
// tls::VEMComponent, so that what takes a model takes the selector too.

#include <tls/VEMComponent.h>
#include <utl/Branch.h>

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>

namespace tls {

class EMComponent : public VEMComponent {
 public:
  /// Builds the model named by `branch`'s element name, handing it the same
  /// branch. Throws utl::InvalidConfigurationException "unknown EMComponent
  /// class: <name>" for any other name; configuration errors of the model
  /// pass out unchanged, and no selector is left behind.
  explicit EMComponent(utl::Branch branch);
  ~EMComponent() override = default;

  /// Whether `name` is the element name of one of the models, as a
  /// configuration holding other elements is searched for the model's.
  static bool IsModelName(const std::string& name);
  /// The model names for messages: "SimpleEMComponent, EMComponentZor or
  /// ZeroEMComponent".
  static std::string ModelNames();

  EMComponent(const EMComponent&) = default;
  EMComponent& operator=(const EMComponent&) = default;

  /// Upper and lower end [rad] of the model's zenith range.
  virtual double GetThetaMax() const;
  virtual double GetThetaMin() const;
  double GetThetaMax() override { return std::as_const(*this).GetThetaMax(); }
  double GetThetaMin() override { return std::as_const(*this).GetThetaMin(); }

  /// The model's S_em / S_mu for the station at ground position (`x`, `y`)
  /// [m] and a shower of zenith `theta` and azimuth `phi` [rad]; the third
  /// argument is passed on and read by no model.
  double SignalRatio(double x, double y, double, double theta, double phi) const;
  double SignalRatio(double x, double y, double z, double theta, double phi) override
  {
    return std::as_const(*this).SignalRatio(x, y, z, theta, phi);
  }

  /// The electromagnetic share of the station's total signal,
  /// S_em / (S_em + S_mu) = R / (1 + R) with R = SignalRatio(same arguments):
  /// 0 where the model has no EM signal, 1 in the limit R → +∞, NaN for a
  /// NaN ratio. Like the ratio it is not clamped: should a model give a
  /// ratio below 0, the share falls outside [0, 1] instead of looking
  /// plausible.
  double TotalSignalFraction(double x, double y, double z, double theta, double phi) const;

 private:
  boost::shared_ptr<VEMComponent> fEMComponent;
};

}  // namespace tls

#endif
