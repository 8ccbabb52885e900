#ifndef BENCH_TABULARTANKRESPONSE_BENCHMARKSUPPORT_H
#define BENCH_TABULARTANKRESPONSE_BENCHMARKSUPPORT_H

// Shared by the tabular model's benchmarks: private model instances built
// from the example configuration, and the plain algorithms they are
// measured against.

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/Branch.h>

#include <memory>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

struct TankResponseAccess {
  static void Destroy(TankResponse* model) { delete model; }
  struct Deleter {
    void operator()(TankResponse* model) const { Destroy(model); }
  };
  using Pointer = std::unique_ptr<TankResponse, Deleter>;

  static Pointer Build(const utl::Branch& branch) { return Pointer(new TankResponse(branch)); }
  static const boost::multi_array<std::vector<double>, 3>& Cdf(const TankResponse& t) { return t.fCdf; }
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
};

}  // namespace TabularTankResponseNS

namespace bench {

using Access = TabularTankResponseNS::TankResponseAccess;

/// The example configuration: 15 zeniths × 8 distances, NMuons = 30,
/// single-muon histograms of 200 bins.
utl::Branch ExampleConfiguration();

/// Builds a private model with its progress output sent to /dev/null.
Access::Pointer BuildQuietly(const utl::Branch& configuration);

struct Node {
  double fX = 0;
  double fY = 0;
  double fDS = 0;
  std::vector<double> fH;
};

/// The entries of the example data file.
std::vector<Node> ExampleNodes();

/// One node's tables by the density and cumulative phases written out as
/// plainly as they are stated: the convolution as a gather over j for every
/// output bin, and the Gaussian evaluated for every tail bin.
std::vector<std::vector<double>> PlainLevels(const std::vector<double>& h, double ds, std::size_t nMuons, double& mean,
                                             double& sigma);

/// Resident and peak resident memory of the process [bytes] from
/// /proc/self/status, and the reset of the peak.
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();
void ResetPeakResident();

}  // namespace bench

#endif
