// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TANKRESPONSEACCESS_H
#define TESTS_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TANKRESPONSEACCESS_H

// Private instances of the tabular model (GetInstance keeps one per
// process) and read access to their tables, for its tests and benchmarks.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/Branch.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace TabularTankResponseNS {

struct TankResponseAccess {
  static void Destroy(TankResponse* model) { delete model; }
  struct Deleter {
    void operator()(TankResponse* model) const { Destroy(model); }
  };
  using Pointer = std::unique_ptr<TankResponse, Deleter>;

  static Pointer Build(const utl::Branch& branch) { return Pointer(new TankResponse(branch)); }
  // The tables of every node, built first where they are not yet.
  static const boost::multi_array<std::vector<double>, 3>& Cdf(const TankResponse& t)
  {
    t.BuildAllTables();
    return t.fCdf;
  }
  // The tables as they stand: those no query has needed yet are empty.
  static const boost::multi_array<std::vector<double>, 3>& CdfAsBuilt(const TankResponse& t) { return t.fCdf; }
  static const boost::multi_array<double, 2>& Mean(const TankResponse& t) { return t.fMean; }
  static const boost::multi_array<double, 2>& Sigma(const TankResponse& t) { return t.fSigma; }
  static std::size_t NX(const TankResponse& t) { return t.fNX; }
  static std::size_t NY(const TankResponse& t) { return t.fNY; }
  static double X(const TankResponse& t) { return t.fX; }
  static double DX(const TankResponse& t) { return t.fDX; }
  static double Y(const TankResponse& t) { return t.fY; }
  static double DY(const TankResponse& t) { return t.fDY; }
  static double DS(const TankResponse& t) { return t.fDS; }
  static double Smooth(const TankResponse& t) { return t.fSmooth; }
  static double EvaluateCdf(const TankResponse& t, const std::vector<double>& v, double s, double m, double sd)
  {
    return t.EvaluateCdf(v, s, m, sd);
  }
};

}  // namespace TabularTankResponseNS

#endif
