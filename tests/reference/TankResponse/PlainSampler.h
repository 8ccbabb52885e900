// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_REFERENCE_TANKRESPONSE_PLAINSAMPLER_H
#define TESTS_REFERENCE_TANKRESPONSE_PLAINSAMPLER_H

// The simulator's photoelectron sampler (TankResponse::GetPe and GetBin of
// TankResponse/TankResponse.h) written plainly, as the independent
// transcription its tests and its benchmark compare with: the tests check
// that both give identical results, the benchmark times both. GetPe is the
// straightforward code a competent user would write from the description:
// linear scans of the grid nodes and of a record's CDF points, the C
// library's log10, pow and round, the track variable's sine and cosine
// computed per call, each record read once into locals; nothing that
// GetPe does not need (GetBin's nearest node) and no deliberate slowness.

#include <TankResponse/Constants.h>
#include <TankResponse/TankResponse.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace plain {

using TabulatedTankSimulatorNS::PeCDF;
using TabulatedTankSimulatorNS::TankResponse;

// Borrowed pointers to the grid constants, theta in degrees, with their node counts.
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

// Cells are half-open, so x equal to the last node counts as outside. Outside values get the edge
// cell and raise flag, which is not cleared here, so an earlier zenith warning survives.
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

// A tie keeps the lower index; NaN gives -1.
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
  // Muons have two records per node, the second for decays, so their indices are doubled.
  const int factor = itype == 0 ? 2 : 1;
  // Corner order is low/low, high energy, high zenith, both high. With nx = 5, ix = 2, iy = 1 and
  // factor 2 this gives 14, 24, 16, 26.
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

// The straight line through (x[0], y[0]) and (x[1], y[1]) at x0.
inline double
Line(const double x0, const double xa, const double xb, const double ya, const double yb)
{
  return ya + (x0 - xa) * (yb - ya) / (xb - xa);
}

// The zenith cell k with node[k]·π/180 ≤ theta < node[k+1]·π/180, by a
// scan; the edge cells (and `flag`) outside the nodes or for no cell.
inline int
ZenithCell(const Axes& axes, const double theta, bool& flag)
{
  const double kPi = 3.14159265358979323846;
  const int n = axes.nx;
  if (theta < axes.theta[0] * kPi / 180) {
    flag = true;
    return 0;
  }
  if (theta >= axes.theta[n - 1] * kPi / 180) {
    flag = true;
    return n - 2;
  }
  for (int k = 0; k + 1 < n; ++k)
    if (axes.theta[k] * kPi / 180 <= theta && theta < axes.theta[k + 1] * kPi / 180)
      return k;
  flag = true;
  return 0;
}

// Photoelectrons at fraction f of a record's high part, by a scan.
inline double
SignalBin(const double f, const PeCDF& r)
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
  if (found == 10)
    return Line(f, 0, r.cdf[10].second, 9, r.cdf[10].first);
  if (found == size - 1 && size - 10 > 2)
    found = size - 2;
  return Line(f, r.cdf[found - 1].second, r.cdf[found].second, r.cdf[found - 1].first, r.cdf[found].first);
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

  // The cell and its four corner records (a muon's non-decay record first).
  const Axes axes = AxesOf(itype);
  outsideRange = false;
  const int ix = ZenithCell(axes, theta, outsideRange);
  const int iy = ScanCell(axes.lke, axes.ny, lke0, 1.0, outsideRange);
  const int step = itype == 0 ? 2 : 1;
  int c[4] = {step * (iy * axes.nx + ix), step * ((iy + 1) * axes.nx + ix), step * (iy * axes.nx + ix + 1),
              step * ((iy + 1) * axes.nx + ix + 1)};
  table.at(static_cast<std::size_t>(c[3] + step - 1));  // the highest record read
  for (const int k : c)
    if (table[k].nentries + (itype == 0 ? table[k + 1].nentries : 0) <= 0)
      return 0;
  const double l0 = table[c[0]].lke;
  const double l1 = table[c[1]].lke;
  const double th0 = table[c[0]].theta;
  const double th1 = table[c[2]].theta;
  const double tr0 = Track(th0);
  const double tr1 = Track(th1);
  // A value of the four corners interpolated along the energy, then along
  // the track variable (`track`) or the zenith.
  const auto across = [&](const double v0, const double v1, const double v2, const double v3, const bool track) {
    const double a = Line(lke0, l0, l1, v0, v1);
    const double b = Line(lke0, l0, l1, v2, v3);
    return track ? Line(t0, tr0, tr1, a, b) : Line(theta, th0, th1, a, b);
  };

  double g = f;
  double pDecay = 0;
  if (itype == 0) {
    pDecay = across(table[c[0]].probDecay, table[c[1]].probDecay, table[c[2]].probDecay, table[c[3]].probDecay, true);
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
  const PeCDF& r0 = table[c[0]];
  const PeCDF& r1 = table[c[1]];
  const PeCDF& r2 = table[c[2]];
  const PeCDF& r3 = table[c[3]];
  if (r0.cdf.size() < 10 || r1.cdf.size() < 10 || r2.cdf.size() < 10 || r3.cdf.size() < 10) {
    decayFlag = false;
    return 0;
  }
  if (!mean) {
    const double pCut = across(r0.probCut, r1.probCut, r2.probCut, r3.probCut, false);
    if (pCut > g) {
      for (int n = 0; n < 10; ++n)
        if (across(r0.cdf[n].second, r1.cdf[n].second, r2.cdf[n].second, r3.cdf[n].second, false) > g / pCut)
          return n;
      return 0;
    }
    g = (g - pCut) / (1 - pCut);
  }
  const double s[4] = {SignalBin(g, r0), SignalBin(g, r1), SignalBin(g, r2), SignalBin(g, r3)};
  // Log-linear along the energy where both signals are positive.
  const auto energy = [&](const double a, const double b) {
    if (a > 0 && b > 0)
      return std::pow(10.0, Line(lke0, l0, l1, std::log10(a), std::log10(b)));
    return Line(lke0, l0, l1, a, b);
  };
  const double signal = Line(t0, tr0, tr1, energy(s[0], s[1]), energy(s[2], s[3]));
  if (mean)
    return (1 - pDecay) * signal + pDecay * 0.134 / TankResponse::VEMperPE;
  return std::round(signal);
}

}  // namespace plain

#endif
