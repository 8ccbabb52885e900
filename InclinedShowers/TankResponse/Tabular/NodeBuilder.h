// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_NODEBUILDER_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_NODEBUILDER_H

// The tables of the tabular model's nodes, built from its data file: at each
// node the densities of 1 … NMuons muons by repeated convolution
// (InclinedShowers/TankResponse/Tabular/Convolution.h), then their running
// sums with the central-limit Gaussian where they run out. Internal to the
// model (not installed).

#include <boost/multi_array.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace TabularTankResponseNS {

struct DataFile;

/// Throws utl::InvalidConfigurationException at `location` (the NMuons
/// element) where the tables of `nMuons` levels for all the nodes of `file`
/// would need more than the machine's memory.
void RequireTablesFitInMemory(const DataFile& file, std::size_t nMuons, const std::string& location);

/// Builds the tables of every node of `file` into the cells of its entries:
/// `mean` and `sigma` the single-muon mean and spread [VEM], `cdf[ix][iy][m]`
/// the CDF of m + 1 muons at the centres of the bins of width file.fDS
/// (followed by one element no evaluation reads). Prints "TabularTankResponse
/// convolving", a "." per node and an end of line on standard output.
///
/// The nodes are built in one OpenMP parallel region, handed out one at a
/// time, the longest histograms first; each node is built by one thread in
/// the same order of operations, so the tables do not depend on the number
/// of threads, bit for bit. Throws utl::InvalidConfigurationException naming
/// the entry where a table value the evaluation reads is not finite or a
/// node has no finite mean and positive spread; of several bad entries, the
/// first in the file.
void BuildTables(const DataFile& file, std::size_t nMuons, boost::multi_array<double, 2>& mean,
                 boost::multi_array<double, 2>& sigma, boost::multi_array<std::vector<double>, 3>& cdf);

}  // namespace TabularTankResponseNS

#endif
