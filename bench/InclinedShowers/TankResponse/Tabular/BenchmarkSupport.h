// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCH_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_BENCHMARKSUPPORT_H
#define BENCH_INCLINEDSHOWERS_TANKRESPONSE_TABULAR_BENCHMARKSUPPORT_H

// Shared by the tabular model's benchmarks: private model instances built
// from the example configuration, and the plain algorithms they are
// measured against.

#include <TankResponseAccess.h>
#include <reference/InclinedShowers/TankResponse/Tabular/PlainLevels.h>

#include <InclinedShowers/TankResponse/Tabular/TankResponse.h>
#include <utl/Branch.h>

#include <memory>
#include <string>
#include <vector>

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

using TabularTankResponseNS::PlainLevels;

/// Resident and peak resident memory of the process [bytes] from
/// /proc/self/status, and the reset of the peak.
std::size_t ResidentBytes();
std::size_t PeakResidentBytes();
void ResetPeakResident();

}  // namespace bench

#endif
