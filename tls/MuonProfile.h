#ifndef TLS_MUONPROFILE_H
#define TLS_MUONPROFILE_H

// The muon profile a framework module keeps: built from one configuration
// element, whose name chooses the model, it owns that model and forwards
// the queries to it. Arguments and results are those of tls::VMuonProfile
// (metres, radians, eV).
//
// The models are those of tls::MuonProfileModels (tls/ModelRegistry.h). The
// selector is itself a tls::VMuonProfile, so that what takes a model takes
// the selector too. Not copyable (it owns its model), and, like its model,
// to be used by one thread at a time.

#include <tls/VMuonProfile.h>
#include <utl/Branch.h>

#include <memory>

namespace tls {

class MuonProfile : public VMuonProfile {
 public:
  enum Model {
    eOndrel = 0,     ///< the histogram model, "OndrelMuonProfile"
    eParametric = 1  ///< the parametric model, "ParametricMuonProfile"
  };

  /// Builds the model the element's name selects, with the element as its
  /// configuration. Names are compared exactly: any other name throws
  /// utl::InvalidConfigurationException "unknown MuonProfile class: <name>".
  /// Exceptions of the model's constructor propagate; nothing is kept.
  explicit MuonProfile(utl::Branch branch);
  ~MuonProfile() override;

  MuonProfile(const MuonProfile&) = delete;
  MuonProfile& operator=(const MuonProfile&) = delete;

  /// The model's expected muon number in the tank.
  double NMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// The model's muon zenith [rad].
  double ThetaMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// The model's muon energy [eV]. With the histogram model ("OndrelMuonProfile")
  /// it does not depend on its own zenith, azimuth and energy: it follows
  /// the zenith of the shower of the last NMuon call (or of the model's
  /// first profile before any), so the same arguments can give another
  /// energy after an NMuon call for another shower. Call NMuon first for
  /// the shower whose muon energy is wanted.
  double EnergyMuon(double xpos, double ypos, double theta, double phi, double energy) override;

  /// The model's zenith range [rad].
  double GetThetaMin() override;
  double GetThetaMax() override;

  /// Which model was built.
  Model GetModel() const { return fModel; }

 private:
  std::unique_ptr<VMuonProfile> fMuonProfile;
  Model fModel;
};

}  // namespace tls

#endif
