// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_PLAINPARAMETRICMUONPROFILE_H
#define TESTS_REFERENCE_INCLINEDSHOWERS_MUONPROFILE_PARAMETRIC_PLAINPARAMETRICMUONPROFILE_H

// The parametric muon profile (InclinedShowers/MuonProfile/Parametric/
// ParametricMuonProfile.h) written plainly, every term formed on its own with
// its own power and harmonic and summed in index order, on the plain
// shower-plane geometry (reference/tls/PlainShowerPlaneGeometry.h): the
// independent transcription its tests compare with to the last bit and its
// benchmark measures against.

#include <utl/Branch.h>
#include <utl/Units.h>

#include <reference/tls/PlainShowerPlaneGeometry.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace plain {

/// One coefficient table A[k][j][v][m][l][u] with its bias correction.
struct ParametricTable {
  std::size_t fExtent[6];
  std::vector<double> fA;  // all positions, structural zeros included
  double fBias;

  double At(std::size_t k, std::size_t j, std::size_t v, std::size_t m, std::size_t l, std::size_t u) const
  {
    const std::size_t* e = fExtent;
    return fA[((((k * e[1] + j) * e[2] + v) * e[3] + m) * e[4] + l) * e[5] + u];
  }
};

/// The three profiles (muon number, muon zenith, muon energy) of one set of
/// tables, with the per-shower tables rebuilt by the library's cache rule:
/// whenever the clamped zenith, the azimuth or the energy changes.
struct ParametricMuonProfile {
  ParametricTable fTable[3];
  std::vector<double> fC, fN;
  double fThetaMin, fThetaMax, fSqrtRadius;

  bool fCached = false;
  double fTheta, fPhi, fEnergy, fBPsi, fTotal;
  std::vector<double> fB[3];

  double D(const double theta) const
  {
    const double z = 2 * theta / utl::kPiOver2 - 1;
    double d = 0, dd = 0;
    for (std::size_t i = fC.size() - 1; i >= 1; --i) {
      const double next = 2 * z * d - dd + fC[i];
      dd = d;
      d = next;
    }
    return z * d - dd + 0.5 * fC[0];
  }

  void Update(double theta, const double phi, const double energy)
  {
    if (fThetaMin > theta)
      theta = fThetaMin;
    else if (theta > fThetaMax)
      theta = fThetaMax;
    if (fCached && theta == fTheta && phi == fPhi && energy == fEnergy)
      return;
    fCached = true;
    fEnergy = energy;
    fTheta = theta;
    fPhi = phi;
    fBPsi = BPsi(theta, phi);
    fTotal = std::pow(10, fN[0] + fN[1] * std::log10(energy / 1e18) + fN[2] * std::log10(D(theta)));

    const double dmax = D(utl::kPiOver2);
    const double dmin = D(0);
    const double zA = 2 * (D(fTheta) - dmin) / (dmax - dmin) - 1;
    const double zB = 2 * (fTheta / utl::degree - 60) / 28 - 1;
    for (int t = 0; t < 3; ++t) {
      const ParametricTable& a = fTable[t];
      const double z = t == 0 ? zA : zB;
      const std::size_t nK = a.fExtent[0], nJ = a.fExtent[1], nM = a.fExtent[3], nL = a.fExtent[4];
      fB[t].assign(nK * nJ * 2, 0);
      for (std::size_t k = 0; k < nK; ++k)
        for (std::size_t j = 0; j < nJ; ++j)
          for (std::size_t v = 0; v < 2; ++v) {
            double b = 0;
            if (!(j == 0 && v == 1))
              for (std::size_t m = 0; m < nM; ++m)
                for (std::size_t l = 0; l < nL; ++l)
                  for (std::size_t u = 0; u < 2; ++u)
                    if (!(l == 0 && u == 1))
                      b += a.At(k, j, v, m, l, u) * std::pow(z, m) * (u == 0 ? std::cos(l * fPhi) : std::sin(l * fPhi));
            fB[t][(k * nJ + j) * 2 + v] = b;
          }
    }
  }

  double P(const int t, const double s, const double zeta) const
  {
    const std::size_t nK = fTable[t].fExtent[0], nJ = fTable[t].fExtent[1];
    double p = 0;
    for (std::size_t k = 0; k < nK; ++k)
      for (std::size_t j = 0; j < nJ; ++j)
        for (std::size_t v = 0; v < 2; ++v)
          if (!(j == 0 && v == 1))
            p += fB[t][(k * nJ + j) * 2 + v] * std::pow(s, k) * (v == 0 ? std::cos(j * zeta) : std::sin(j * zeta));
    return p;
  }

  /// Profile t (0 muon number, 1 muon zenith [rad], 2 muon energy [eV]) at
  /// the station (x, y) [m] of the shower (theta, phi) [rad] of energy [eV].
  double Evaluate(const int t, const double x, const double y, const double theta, const double phi,
                  const double energy)
  {
    Update(theta, phi, energy);
    const double s = std::sqrt(RPerp(x, y, theta, phi));
    const double zeta = PsiPerp(x, y, theta, phi) - fBPsi + utl::kPiOver2;
    const double sMax = fSqrtRadius;
    if (t == 0) {
      if (s <= sMax)
        return fTotal * fTable[0].fBias * std::pow(10, P(0, s, zeta));
      const double g = (P(0, sMax, zeta) - P(0, 0.95 * sMax, zeta)) / (0.05 * sMax);
      return fTotal * fTable[0].fBias * std::pow(10, P(0, sMax, zeta) + (s - sMax) * g);
    }
    const double sUsed = s < sMax ? s : sMax;
    if (t == 1) {
      double q = fTable[1].fBias * P(1, sUsed, zeta);
      if (q < 0)
        q = 0;
      else if (q > 1)
        q = 1;
      return std::acos(q);
    }
    return std::pow(10, P(2, sUsed, zeta)) * fTable[2].fBias * 1e9;
  }

  double NMuon(const double x, const double y, const double theta, const double phi, const double energy)
  {
    return Evaluate(0, x, y, theta, phi, energy);
  }
};

/// The profile of a "ParametricMuonProfile" configuration, each table's data
/// placed in index order around the structural zeros (the sine of harmonic 0
/// in j and in l). No checks: the configuration must be valid.
inline ParametricMuonProfile
ParametricMuonProfileOf(const utl::Branch& top)
{
  ParametricMuonProfile profile;
  std::vector<double> thetaRange;
  top.GetChild("thetaRange").GetData(thetaRange);
  profile.fThetaMin = thetaRange[0];
  profile.fThetaMax = thetaRange[1];
  double radius = 0;
  top.GetChild("radiusMax").GetData(radius);
  profile.fSqrtRadius = std::sqrt(radius);
  top.GetChild("dModel").GetData(profile.fC);
  top.GetChild("nMuModel").GetData(profile.fN);
  const char* const names[3] = {"nMuTankModel", "cosThetaModel", "logEnergyModel"};
  for (int t = 0; t < 3; ++t) {
    const utl::Branch branch = top.GetChild(names[t]);
    ParametricTable& table = profile.fTable[t];
    branch.GetChild("biasCorrectionFactor").GetData(table.fBias);
    std::vector<unsigned long> extent;
    branch.GetChild("matrixExtension").GetData(extent);
    for (int i = 0; i < 6; ++i)
      table.fExtent[i] = extent[i];
    std::vector<double> data;
    branch.GetChild("data").GetData(data);
    table.fA.assign(extent[0] * extent[1] * 2 * extent[3] * extent[4] * 2, 0);
    std::size_t next = 0;
    for (std::size_t k = 0; k < extent[0]; ++k)
      for (std::size_t j = 0; j < extent[1]; ++j)
        for (std::size_t v = 0; v < 2; ++v)
          for (std::size_t m = 0; m < extent[3]; ++m)
            for (std::size_t l = 0; l < extent[4]; ++l)
              for (std::size_t u = 0; u < 2; ++u)
                if (!(j == 0 && v == 1) && !(l == 0 && u == 1))
                  table.fA[((((k * extent[1] + j) * 2 + v) * extent[3] + m) * extent[4] + l) * 2 + u] = data[next++];
  }
  return profile;
}

}  // namespace plain

#endif
