// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_NODEBUILDER_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_NODEBUILDER_H

// The tables of the tabular model's nodes, built from its data file: at each
// node the densities of 1 … NMuons muons by repeated convolution
// (InclinedShowers/TankResponse/Tabular/Convolution.h), then their running
// sums with the central-limit Gaussian where they run out. A node's levels
// are built when a query first needs them, or all of them at once. Internal
// to the model (not installed).

#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include <boost/multi_array.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

class TableCache;

/// Throws utl::InvalidConfigurationException at `location` (the NMuons
/// element) where the tables of `nMuons` levels for all the nodes of `file`
/// would need more than the machine's memory.
void RequireTablesFitInMemory(const DataFile& file, std::size_t nMuons, const std::string& location);

/// The tables of every node of a data file, written into the model's arrays
/// `mean`, `sigma` [VEM] (single-muon mean and spread) and `cdf[ix][iy][m]`
/// (the CDF of m + 1 muons at the centres of the bins of width file.fDS,
/// followed by one element no evaluation reads), which must outlive it.
///
/// A level is built by one thread, once, in the same order of operations
/// however the levels of its node are asked for (one query at a time, all at
/// once, from any number of threads), so the tables do not depend on that,
/// bit for bit. Level m needs the density of level m − 1, so asking for
/// level m builds the levels below it that are missing. Throws
/// utl::InvalidConfigurationException naming the entry where a table value
/// the evaluation reads is not finite or a node has no finite mean and
/// positive spread: the spread at construction, a table value when its level
/// is built (at construction for every level of the rare histogram whose
/// many-muon sums come near the end of the double range, where only
/// building them tells how they must be scaled).
class NodeTables {
 public:
  /// Reads nothing but `file`; with a `cache`, the levels are copied from it
  /// instead of being built.
  NodeTables(DataFile file, std::size_t nMuons, boost::multi_array<double, 2>& mean,
             boost::multi_array<double, 2>& sigma, boost::multi_array<std::vector<double>, 3>& cdf,
             std::shared_ptr<const TableCache> cache = nullptr);
  ~NodeTables();
  NodeTables(const NodeTables&) = delete;
  NodeTables& operator=(const NodeTables&) = delete;

  /// Makes the levels of 1 … `n` muons of the node at (ix, iy) readable
  /// (n ≤ NMuons), its mean and spread always. Thread-safe; once the levels
  /// are there, one atomic load.
  void Require(const std::size_t ix, const std::size_t iy, const std::size_t n) const
  {
    if (fReady[ix * fNY + iy].load(std::memory_order_acquire) < n)
      Extend(ix * fNY + iy, n);
  }
  /// Every level of every node, on a team of omp_get_max_threads() threads
  /// (the caller among them), the nodes handed out one at a time, the
  /// longest histograms first. Prints
  /// "TabularTankResponse convolving", a "." per node still to build and an
  /// end of line on standard output. Of several bad entries, throws for the
  /// first in the file.
  void RequireAll() const;
  /// Whether every level of every node is there.
  bool Complete() const;

  const DataFile& GetFile() const { return fFile; }
  std::size_t GetNMuons() const { return fNMuons; }

 private:
  struct Node;
  void Extend(std::size_t node, std::size_t n) const;

  DataFile fFile;
  std::size_t fNMuons = 0;
  std::size_t fNY = 0;
  boost::multi_array<double, 2>& fMean;
  boost::multi_array<double, 2>& fSigma;
  boost::multi_array<std::vector<double>, 3>& fCdf;
  std::shared_ptr<const TableCache> fCache;
  // Per cell (ix·NY + iy): the number of levels readable, and what building
  // the rest needs.
  std::unique_ptr<std::atomic<std::size_t>[]> fReady;
  std::unique_ptr<Node[]> fNodes;
};

}  // namespace TabularTankResponseNS

#endif
