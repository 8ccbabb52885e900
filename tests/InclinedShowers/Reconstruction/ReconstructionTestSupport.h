// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_RECONSTRUCTION_RECONSTRUCTIONTESTSUPPORT_H
#define TESTS_INCLINEDSHOWERS_RECONSTRUCTION_RECONSTRUCTIONTESTSUPPORT_H

// Models with answers known by hand for the reconstruction tests, and the
// shipped example models.

#include <InclinedShowers/EMComponent/EMComponentZor.h>
#include <InclinedShowers/MuonProfile/Parametric/ParametricMuonProfile.h>
#include <InclinedShowers/TankResponse/Simple/TankResponse.h>
#include <tls/VEMComponent.h>
#include <tls/VMuonProfile.h>
#include <tls/VTankResponse.h>
#include <utl/MathFunctions.h>
#include <utl/Reader.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace recotest {

inline utl::Branch
ExampleBranch(const std::string& file)
{
  return utl::Reader(std::string(ORVANE_SOURCE_DIR) + "/examples/" + file).GetTopBranch();
}

/// The shipped simple tank model (one per process).
inline const tls::VTankResponse&
SimpleTank()
{
  return SimpleTankResponseNS::TankResponse::GetInstance(ExampleBranch("SimpleTankResponse.xml"));
}

/// A muon profile whose expected muon number is a given function of the
/// station's offset from the core; it records every query.
class FunctionMuonProfile final : public tls::VMuonProfile {
 public:
  struct Query {
    double fX, fY, fTheta, fPhi, fEnergy;
  };
  explicit FunctionMuonProfile(std::function<double(double, double)> nu) : fNu(std::move(nu)) {}
  double NMuon(double x, double y, double theta, double phi, double energy) override
  {
    fQueries.push_back({x, y, theta, phi, energy});
    return fNu(x, y);
  }
  double ThetaMuon(double, double, double theta, double, double) override { return theta; }
  double EnergyMuon(double, double, double, double, double) override { return 1e10; }
  double GetThetaMax() override { return 1.5; }
  double GetThetaMin() override { return 0; }
  std::vector<Query> fQueries;

 private:
  std::function<double(double, double)> fNu;
};

/// The ranges of the test tanks (any zenith up to 1.5 rad, any distance),
/// the CDF of no signal at all and no mean or spread; each tank gives its
/// own PDF.
class TestTank : public tls::VTankResponse {
 public:
  double CDF(double, double, double, unsigned long) const override { return 1; }
  double Mean(double, double, unsigned long) const override { return 0; }
  double StDev(double, double, unsigned long) const override { return 0; }
  double GetThetaMin() const override { return 0; }
  double GetThetaMax() const override { return 1.5; }
  double GetRadiusMin() const override { return 0; }
  double GetRadiusMax() const override { return 1e9; }
};

/// A tank whose density of exactly n muons is n!/(n − k)! z^n (0 below k),
/// whatever the signal. Folded over a Poisson number of mean μ it gives
/// E[N!/(N − k)! z^N] = (μ z)^k e^(μ (z − 1)), so one station's ln L is
/// k ln μ − (1 − z) μ + const: a Gamma shape, near Gaussian for large k,
/// largest at μ = k / (1 − z). Its CDF is that of no signal at all.
class GammaShapeTank final : public TestTank {
 public:
  GammaShapeTank(const unsigned long k, const double z) : fK(k), fLogZ(std::log(z)) {}
  double PDF(double, double, double, unsigned long n) const override
  {
    if (n < fK)
      return 0;
    return std::exp(utl::LogGamma(n + 1.) - utl::LogGamma(n - fK + 1.) + n * fLogZ);
  }

 private:
  unsigned long fK;
  double fLogZ;
};

/// An EM model with one ratio everywhere.
class ConstantEM final : public tls::VEMComponent {
 public:
  explicit ConstantEM(const double ratio) : fRatio(ratio) {}
  double SignalRatio(double, double, double, double, double) override { return fRatio; }
  double GetThetaMax() override { return 1.5; }
  double GetThetaMin() override { return 0; }

 private:
  double fRatio;
};

/// A tank whose densities are not numbers.
class BrokenTank final : public TestTank {
 public:
  double PDF(double, double, double, unsigned long) const override { return std::nan(""); }
  double CDF(double, double, double, unsigned long) const override { return std::nan(""); }
  double Mean(double, double, unsigned long) const override { return 1; }
  double StDev(double, double, unsigned long) const override { return 1; }
};

}  // namespace recotest

#endif
