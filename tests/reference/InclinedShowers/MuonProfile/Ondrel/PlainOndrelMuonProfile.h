// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_MUONPROFILE_ONDREL_PLAINONDRELMUONPROFILE_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_MUONPROFILE_ONDREL_PLAINONDRELMUONPROFILE_H

// The histogram muon profile (InclinedShowers/MuonProfile/Ondrel/
// OndrelMuonProfile.h) written plainly, without its store of decoded maps and
// its per-shower cache: the independent transcription its benchmark measures
// against and checks its muon numbers with.

#include <InclinedShowers/MuonProfile/Ondrel/OndrelMuonProfile.h>
#include <RootIO/File.h>
#include <RootIO/Hist2D.h>
#include <tls/ShowerPlaneGeometry.h>
#include <tls/TankGeometry.h>
#include <utl/Branch.h>
#include <utl/Units.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace plain {

/// The profile of an "OndrelMuonProfile" configuration: the four maps
/// around the shower looked up in the file for every new shower, the
/// interpolation between them and the scaling formed where they are used.
class OndrelMuonProfile {
 public:
  explicit OndrelMuonProfile(const utl::Branch& top)
  {
    top.GetChild("nMuModel").GetChild("exponent").GetData(fExponent);
    top.GetChild("nMuModel").GetChild("scale").GetData(fScale);
    top.GetChild("thetaRange").GetData(fThetaRange);
    std::string path;
    top.GetChild("directory").GetData(path);
    fFile = rootio::File::Open(path);
    SetProfile(0, 0, 1e19);
  }

  double NMuon(const double x, const double y, const double theta, const double phi, const double energy)
  {
    SetProfile(theta, phi, energy);
    const double r = tls::rPerpendicular(x, y, fTheta, fPhi);
    const double zeta = tls::PsiPerpendicular(x, y, fTheta, fPhi) - fBPsi + utl::kPiOver2;
    const double xp = r * std::cos(zeta), yp = r * std::sin(zeta);
    double rho[4];
    for (int k = 0; k < 4; ++k) {
      if (std::fabs(xp) < 3950 && std::fabs(yp) < 3950)
        rho[k] = OndrelMuonProfileNS::InterpolateHistrogram(*fMaps[k], xp, yp);
      else {
        const double r1 = std::fabs(xp) >= 3950 ? std::fabs(3950 / std::cos(zeta)) : 1e99;
        const double r2 = std::fabs(yp) >= 3950 ? std::fabs(3950 / std::sin(zeta)) : 1e99;
        rho[k] = OndrelMuonProfileNS::Extrapolate(*fMaps[k], r1 < r2 ? r1 : r2, r, zeta);
      }
    }
    const double t = (fTheta / utl::degree - (2. * fIndex[0] + 60)) / (2. * fIndex[1] - 2. * fIndex[0]);
    const double phiMap = Model::PhiMap(fPhi / utl::degree);
    const double u = (phiMap - 5. * (fIndex[2] / 5)) / (5. * (fIndex[3] / 5) - 5. * (fIndex[2] / 5));
    double density;
    if (fIndex[0] == fIndex[1])
      density = fIndex[2] == fIndex[3] ? rho[0] : (1 - u) * rho[0] + u * rho[1];
    else if (fIndex[2] == fIndex[3])
      density = (1 - t) * rho[0] + t * rho[2];
    else
      density = (1 - t) * (1 - u) * rho[0] + (1 - t) * u * rho[1] + t * u * rho[3] + t * (1 - u) * rho[2];
    return density * fScaleEnergy * std::cos(theta) * tls::TankGroundArea(theta);
  }

 private:
  // The library's helpers for the map grid: the maps' names and the grid
  // points around a shower direction.
  using Model = OndrelMuonProfileNS::OndrelMuonProfile;

  void SetProfile(double theta, const double phi, const double energy)
  {
    if (fThetaRange[0] > theta)
      theta = fThetaRange[0];
    else if (theta > fThetaRange[1])
      theta = fThetaRange[1];
    if (fSet && theta == fTheta && phi == fPhi && energy == fEnergy)
      return;
    fTheta = theta, fPhi = phi, fEnergy = energy, fSet = true;
    fBPsi = tls::GetBpsi(theta, phi);
    fScaleEnergy = std::pow(energy / 1e19, fExponent) * fScale;
    const double thetaDeg = theta / utl::degree;
    const double phiMap = Model::PhiMap(phi / utl::degree);
    fIndex[0] = Model::Theta2IndexLower(thetaDeg);
    fIndex[1] = Model::Theta2IndexUpper(thetaDeg);
    fIndex[2] = Model::Phi2IndexLower(phiMap);
    fIndex[3] = Model::Phi2IndexUpper(phiMap);
    const unsigned int zenith[4] = {fIndex[0], fIndex[0], fIndex[1], fIndex[1]};
    const unsigned int azimuth[4] = {fIndex[2], fIndex[3], fIndex[2], fIndex[3]};
    for (int k = 0; k < 4; ++k)
      fMaps[k] = fFile->Get<rootio::Hist2D>(Model::HistogramName(zenith[k], azimuth[k]));
  }

  std::unique_ptr<rootio::File> fFile;
  std::vector<double> fThetaRange;
  double fExponent = 1, fScale = 1;
  double fTheta = 0, fPhi = 0, fEnergy = 0, fBPsi = 0, fScaleEnergy = 1;
  bool fSet = false;
  unsigned int fIndex[4] = {};
  std::unique_ptr<rootio::Hist2D> fMaps[4];
};

}  // namespace plain

#endif
