// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_DATAFILE_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_DATAFILE_H

// The tabular model's data file read into plain entries placed on the node
// grid, every entry and the grid checked. Internal to the model (not
// installed); the file's format is described in
// InclinedShowers/TankResponse/Tabular/TankResponse.h.

#include <cstddef>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

/// One axis of the node grid: fN nodes spread evenly over [fLow, fLow + fSpan].
struct GridAxis {
  std::size_t fN = 0;
  double fLow = 0;
  double fSpan = 0;
};

/// One entry of the data file: a node and its single-muon histogram.
struct DataEntry {
  double fX = 0;  ///< zenith [rad]
  double fY = 0;  ///< log10 of the distance [m]
  std::vector<double> fPDF;
  std::string fLocation;  ///< file, line and path of the entry, for messages
  std::size_t fIX = 0;    ///< its grid cell
  std::size_t fIY = 0;
};

/// The entries in file order, each on its own cell of the grid.
struct DataFile {
  std::string fFileName;
  std::vector<DataEntry> fEntries;
  double fDS = 0;  ///< the bin width of the last entry, used for all [VEM]
  GridAxis fZenith;
  GridAxis fDistance;  ///< [0, 1] for a file with a single distance
};

/// Reads the data file at `path` (already resolved against the
/// configuration) and releases its document before returning. Throws
/// utl::InvalidConfigurationException for a file without entries or with a
/// single zenith, two entries for one grid cell, a cell no entry reaches, a
/// non-finite coordinate, coordinates whose span leaves the double range, a
/// bin width ≤ 0, an empty, negative or content-free histogram (each naming
/// the file and the entry); boost::bad_lexical_cast (naming the entry) for a
/// missing or non-numeric attribute "x", "y" or "ds"; the configuration
/// tree's exceptions for an unreadable file. Warns once where the entries'
/// bin widths differ.
DataFile ReadDataFile(const std::string& path);

/// Throws utl::InvalidConfigurationException "<location>: <what>": the
/// model's errors in its configuration, its data file and its tables.
[[noreturn]] void ThrowBadEntry(const std::string& location, const std::string& what);

}  // namespace TabularTankResponseNS

#endif
