// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_PARAMETRICMUONPROFILE_H
#define INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_PARAMETRICMUONPROFILE_H

/// Muon number, muon zenith and muon energy at a station as smooth
/// expansions in the station's shower-plane coordinates (powers of s = √r
/// with r [m] the shower-plane distance, harmonics of the azimuth ζ measured
/// from the direction perpendicular to the projected geomagnetic field),
/// whose coefficients are expansions in the shower direction (powers of a
/// normalised zenith variable, harmonics of the shower azimuth φ).
/// Chosen by tls::MuonProfile under "ParametricMuonProfile".
///
/// Per shower the six-dimensional tables a[k][j][v][m][l][u] are collapsed
/// over the direction indices (m, l, u) into local tables b[k][j][v]; the
/// last shower is cached, so the stations of one shower cost only the
/// K·J·2 terms of the local expansion each.
///
/// Configuration (children of "ParametricMuonProfile", each times its unit):
///   <thetaRange unit="deg"> θmin θmax </thetaRange>   zenith range, θmin ≤ θmax
///   <radiusMax unit="m"> R </radiusMax>               extrapolation radius, R > 0
///   <dModel> c0 c1 … </dModel>                       Chebyshev coefficients of D(θ)
///   <nMuModel> N0 N1 N2 </nMuModel>                  total muon number law
///   <nMuTankModel>, <cosThetaModel>, <logEnergyModel>, each with
///     <biasCorrectionFactor> f </biasCorrectionFactor>
///     <matrixExtension> K J 2 M L 2 </matrixExtension>
///     <data> … </data>   the K·(2J−1)·M·(2L−1) coefficients that are not
///                        structurally zero (j = 0 with sin, l = 0 with
///                        sin), row-major, the last index fastest
///
/// Not thread-safe: the queries update the cached shower.

#include <InclinedShowers/MuonProfile/Parametric/IndexProcessor.h>
#include <tls/VMuonProfile.h>
#include <utl/Branch.h>

#include <boost/multi_array.hpp>

#include <vector>

namespace ParametricMuonProfileNS {

class ParametricMuonProfile : public tls::VMuonProfile {
 public:
  using ModelDataType = boost::multi_array<double, 6>;
  using LocalDataType = boost::multi_array<double, 3>;
  using ArrayType = std::vector<double>;

  enum ProfileType {
    eNMuTank = 0,   ///< log10 of the tank's share of the total muon number
    eCosTheta = 1,  ///< cosine of the muon zenith
    eLogEnergy = 2  ///< log10 of the muon energy in GeV
  };

  /// Reads the configuration; no local model is built until the first query.
  /// Throws utl::InvalidConfigurationException, naming the element, for a
  /// missing or malformed child, a "thetaRange" without two values or with
  /// θmin > θmax, a non-positive "radiusMax", an empty "dModel", fewer than
  /// three "nMuModel" values, and a table whose "matrixExtension" does not
  /// hold six extents with the third and sixth equal to 2, or whose "data"
  /// holds fewer values than its extents need.
  explicit ParametricMuonProfile(utl::Branch topBranch);

  /// Expected muons in the tank: the shower's total muon number times the
  /// bias factor times 10^P(s). Beyond the radius the exponent continues
  /// linearly in s with the slope of the last 5 % of s below √R.
  double NMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// Muon zenith [rad] in [0, π/2]: the arc cosine of the bias-corrected
  /// cosine clamped into [0, 1]; frozen at its value at the radius beyond it.
  double ThetaMuon(double xpos, double ypos, double theta, double phi, double energy) override;
  /// Muon energy [eV]: 10^P GeV times the bias factor; frozen at its value
  /// at the radius beyond it.
  double EnergyMuon(double xpos, double ypos, double theta, double phi, double energy) override;

  /// θmax and θmin of "thetaRange" [rad]. The queries build their tables for
  /// the zenith clamped into this range but project the station with the
  /// zenith as given.
  double GetThetaMax() override;
  double GetThetaMin() override;

 private:
  void ReadModelData(const utl::Branch& modelBranch, ModelDataType& tensor, LocalDataType& tensorLocal) const;

  void CachedSetProfile(double theta, double phi, double energy);
  double D(double theta) const;
  double TotalMuonNumber(double theta, double energy) const;
  void BuildLocalModel();
  double EvaluateLocalProfile(ProfileType type, double sqr, double zeta) const;
  double EvaluateProfile(ProfileType type, double x, double y, double theta, double phi, double energy);

  static constexpr int kProfileTypes = 3;

  ModelDataType fModelData[kProfileTypes];
  LocalDataType fLocalData[kProfileTypes];
  double fBiasCorrection[kProfileTypes] = {0, 0, 0};
  ArrayType fDMaxData;
  ArrayType fNMuData;
  ArrayType fThetaRange;
  double fSqrtRadiusMax = 0;

  // The cached shower. NaN never compares equal, so NaN marks the cache as
  // empty and the first query builds.
  double fTheta;
  double fPhi;
  double fEnergy;
  double fBPsi;
  double fNMuonNumber;

  friend class ParametricMuonProfileTestAccess;
};

}  // namespace ParametricMuonProfileNS

#endif
