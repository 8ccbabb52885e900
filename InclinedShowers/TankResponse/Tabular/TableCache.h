// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TABLECACHE_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TABLECACHE_H

// The tabular model's tables of one data file kept in a file, so that later
// processes map them instead of building them. Internal to the model (not
// installed).
//
// Layout (native x86-64 byte order): a header of fixed size (magic, format,
// library version, the data file's size and content hash, NMuons and the
// grid), one record per grid cell (bins, mean, spread), then every cell's
// levels of 1 … NMuons muons, each (m + 1)·bins + 1 doubles, cell after
// cell in the grid's order. Written atomically (utl::AtomicFile): a reader
// sees a whole file or the previous one. Mapped read-only; a file that is
// replaced while mapped keeps the mapping on the old one.

#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include <boost/multi_array.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

/// A 64-bit hash of the whole content of the file at `path`; throws
/// utl::InvalidConfigurationException naming the file if it cannot be read.
std::uint64_t ContentHash(const std::string& path);

class TableCache {
 public:
  /// The cache at `path` mapped, if it holds the tables of `file`, whose
  /// content hash is `dataHash`, for `nMuons` levels, written by this
  /// version of the library; otherwise nullptr and `reason` says why ("no
  /// such file", "the data file ... changed since it was written", "cut
  /// short: ... of ... bytes", "written by libOrvaneTools 0.1.0", ...).
  static std::shared_ptr<const TableCache> Open(const std::string& path, const DataFile& file, std::uint64_t dataHash,
                                                std::size_t nMuons, std::string& reason);

  /// Writes the complete tables of `file` to `path` atomically. Throws
  /// std::system_error naming the path where that fails; the old file, if
  /// any, then stays as it was.
  static void Write(const std::string& path, const DataFile& file, std::uint64_t dataHash, std::size_t nMuons,
                    const boost::multi_array<double, 2>& mean, const boost::multi_array<double, 2>& sigma,
                    const boost::multi_array<std::vector<double>, 3>& cdf);

  ~TableCache();
  TableCache(const TableCache&) = delete;
  TableCache& operator=(const TableCache&) = delete;

  /// The single-muon mean and spread of cell (ix, iy) [VEM].
  double Mean(std::size_t ix, std::size_t iy) const;
  double Sigma(std::size_t ix, std::size_t iy) const;
  /// Level m (m + 1 muons) of cell (ix, iy): (m + 1)·bins + 1 doubles.
  const double* Level(std::size_t ix, std::size_t iy, std::size_t m) const;

 private:
  TableCache() = default;

  const void* fMapping = nullptr;
  std::size_t fSize = 0;
  std::size_t fNY = 0;
  std::size_t fNMuons = 0;
  // Per cell: where its levels start in the mapping, and its bins.
  std::vector<std::size_t> fOffsets;
  std::vector<std::size_t> fBins;
};

}  // namespace TabularTankResponseNS

#endif
