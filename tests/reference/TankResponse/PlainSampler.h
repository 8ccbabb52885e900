// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_TANKRESPONSE_PLAINSAMPLER_H
#define TESTS_REFERENCE_TANKRESPONSE_PLAINSAMPLER_H

// The simulator's photoelectron sampler (TankResponse::GetPe and GetBin of
// TankResponse/TankResponse.h) written plainly, with linear scans over the
// grid nodes and the CDF points where the library bisects, as the
// independent transcription its tests and its benchmark compare with: the
// tests check that both give identical results, the benchmark times both.

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace plain {

using TabulatedTankSimulatorNS::PeCDF;
using TabulatedTankSimulatorNS::TankResponse;

struct Axes {
  const double* theta;
  int nx;
  const double* lke;
  int ny;
};

inline Axes
AxesOf(const int itype)
{
  using namespace TabulatedTankSimulatorNS;
  if (itype == 0)
    return {Theta_Muon, nTo_Muon, lKE_Muon, nKE_Muon};
  if (itype == 1)
    return {Theta_Electron, nTo_Electron, lKE_Electron, nKE_Electron};
  return {Theta_Gamma, nTo_Gamma, lKE_Gamma, nKE_Gamma};
}

inline int
ScanCell(const double* nodes, const int n, const double x, const double factor, bool& flag)
{
  if (x < nodes[0] * factor) {
    flag = true;
    return 0;
  }
  if (x >= nodes[n - 1] * factor) {
    flag = true;
    return n - 2;
  }
  for (int k = 0; k + 1 < n; ++k)
    if (nodes[k] * factor <= x && x < nodes[k + 1] * factor)
      return k;
  flag = true;  // NaN: no cell
  return 0;
}

inline int
ScanNearest(const double* nodes, const int n, const double x)
{
  double best = 1e10;
  int index = -1;
  for (int k = 0; k < n; ++k)
    if (std::fabs(x - nodes[k]) < best) {
      best = std::fabs(x - nodes[k]);
      index = k;
    }
  return index;
}

inline int
GetBin(const double lke, const double to, const int itype, int* ibins, bool& flag)
{
  const double kPi = 3.14159265358979323846;
  const Axes axes = AxesOf(itype);
  const int nx = axes.nx;
  flag = false;
  // Nodes in radians as node × π / 180.
  const double radian = kPi;
  int ix = 0;
  if (to < axes.theta[0] * radian / 180) {
    ix = 0;
    flag = true;
  } else if (to >= axes.theta[nx - 1] * radian / 180) {
    ix = nx - 2;
    flag = true;
  } else {
    ix = -1;
    for (int k = 0; k + 1 < nx && ix < 0; ++k)
      if (axes.theta[k] * radian / 180 <= to && to < axes.theta[k + 1] * radian / 180)
        ix = k;
    if (ix < 0) {
      ix = 0;
      flag = true;
    }
  }
  const int iy = ScanCell(axes.lke, axes.ny, lke, 1.0, flag);
  const int factor = itype == 0 ? 2 : 1;
  ibins[0] = factor * (iy * nx + ix);
  ibins[1] = factor * ((iy + 1) * nx + ix);
  ibins[2] = factor * (iy * nx + ix + 1);
  ibins[3] = factor * ((iy + 1) * nx + ix + 1);
  const int column = ScanNearest(axes.theta, nx, to * 180 / kPi);
  const int row = ScanNearest(axes.lke, axes.ny, lke);
  if (column < 0 || row < 0)
    return -1;
  return factor * (row * nx + column);
}

inline double
Track(const double theta)
{
  return 1 / (std::cos(theta) + 0.42 * std::sin(theta));
}

// Photoelectrons at fraction f of a record's high part, by a scan.
inline double
SignalBin(const TankResponse& sim, const double f, const PeCDF& r)
{
  if (f == -100)
    return r.mean;
  const std::size_t size = r.cdf.size();
  if (size <= 10)
    return 10;
  std::size_t found = 10;
  while (found < size && !(r.cdf[found].second > f))
    ++found;
  if (found == size)
    found = size - 1;
  if (found == 10) {
    const double x[2] = {0, r.cdf[10].second};
    const double y[2] = {9, double(r.cdf[10].first)};
    return sim.Interpolate(x, y, f);
  }
  if (found == size - 1 && size - 10 > 2)
    found = size - 2;
  const double x[2] = {r.cdf[found - 1].second, r.cdf[found].second};
  const double y[2] = {double(r.cdf[found - 1].first), double(r.cdf[found].first)};
  return sim.Interpolate(x, y, f);
}

// Same answers as TankResponse::GetPe for valid input (no messages).
inline double
GetPe(const TankResponse& sim, const double ke, const double theta, const int itype, const double f, bool& decayFlag,
      bool& outsideRange)
{
  decayFlag = false;
  const bool mean = f == -100;
  if (!mean && !(f > 0 && f < 1))
    return 0;
  if (itype < 0 || itype > 2)
    return 0;
  const std::vector<PeCDF>& table = sim.GetTable(itype);
  if (!(ke > 0) || !std::isfinite(ke) || !std::isfinite(theta)) {
    outsideRange = true;
    return 0;
  }
  const double lke0 = std::log10(ke);
  const double t0 = Track(theta);
  int c[4];
  GetBin(lke0, theta, itype, c, outsideRange);
  for (const int k : c)
    if (table.at(k).nentries + (itype == 0 ? table.at(k + 1).nentries : 0) <= 0)
      return 0;
  const double L[2] = {table.at(c[0]).lke, table.at(c[1]).lke};
  const double Th[2] = {table.at(c[0]).theta, table.at(c[2]).theta};
  const double T[2] = {Track(Th[0]), Track(Th[1])};
  auto corners = [&](auto value, const double* z, const double z0) {
    const double a[2] = {value(table.at(c[0])), value(table.at(c[1]))};
    const double b[2] = {value(table.at(c[2])), value(table.at(c[3]))};
    const double ab[2] = {sim.Interpolate(L, a, lke0), sim.Interpolate(L, b, lke0)};
    return sim.Interpolate(z, ab, z0);
  };
  double g = f;
  double pDecay = 0;
  if (itype == 0) {
    pDecay = corners([](const PeCDF& r) { return r.probDecay; }, T, t0);
    if (!mean) {
      if (pDecay > f) {
        decayFlag = true;
        g = f / pDecay;
        for (int& k : c)
          ++k;
      } else {
        g = (f - pDecay) / (1 - pDecay);
      }
    }
  }
  for (const int k : c)
    if (table.at(k).cdf.size() < 10) {
      decayFlag = false;
      return 0;
    }
  if (!mean) {
    const double pCut = corners([](const PeCDF& r) { return r.probCut; }, Th, theta);
    if (pCut > g) {
      for (int n = 0; n < 10; ++n)
        if (corners([n](const PeCDF& r) { return r.cdf.at(n).second; }, Th, theta) > g / pCut)
          return n;
      return 0;
    }
    g = (g - pCut) / (1 - pCut);
  }
  double s[4];
  for (int k = 0; k < 4; ++k)
    s[k] = SignalBin(sim, g, table.at(c[k]));
  auto energy = [&](const double a, const double b) {
    if (a > 0 && b > 0) {
      const double y[2] = {std::log10(a), std::log10(b)};
      return std::pow(10.0, sim.Interpolate(L, y, lke0));
    }
    const double y[2] = {a, b};
    return sim.Interpolate(L, y, lke0);
  };
  const double S[2] = {energy(s[0], s[1]), energy(s[2], s[3])};
  const double signal = sim.Interpolate(T, S, t0);
  if (mean)
    return (1 - pDecay) * signal + pDecay * 0.134 / TankResponse::VEMperPE;
  return std::round(signal);
}

}  // namespace plain

#endif
