// SPDX-License-Identifier: BSD-3-Clause
#ifndef PYTHON_SRC_HISTOGRAMWRITING_H
#define PYTHON_SRC_HISTOGRAMWRITING_H

// What orvane.root.write hands to C++: histograms as plain vectors, checked
// here before anything is made of them (the Python side checks them too, but
// the underscore API and the fuzz target reach this directly). Free of
// pybind11, so that the fuzz target builds it without Python.

#include <string>
#include <vector>

namespace orvane::python {

struct HistogramToWrite {
  std::string fDirectory;
  std::string fName;
  std::string fTitle;
  std::vector<std::string> fAxisTitles;     // one per axis
  std::vector<std::vector<double>> fEdges;  // one or two axes, each of 2 or more edges
  std::vector<double> fContents;            // every cell (flow bins included), in ROOT's order
  std::vector<double> fSumw2;               // every cell, or none
};

/// Returns when `histogram` holds together (1 or 2 axes, each of 2 to
/// 2^30 + 1 finite, strictly increasing edges, an axis title per axis, a
/// content per cell and a variance per cell or none, at most 2^30 cells);
/// std::invalid_argument naming the histogram and what is wrong otherwise.
void RequireWritable(const HistogramToWrite& histogram);

/// Writes the histograms to a new ROOT file `path` (whole or not at all)
/// with the ROOT compression setting `compression`. Throws
/// std::invalid_argument for histograms that do not hold together (an axis
/// of fewer than 2 edges, edges that are not finite and increasing, a
/// number of cells or axis titles that does not match the axes, a bad
/// name), rootio::Error when the file cannot be written.
void WriteHistograms(const std::string& path, const std::vector<HistogramToWrite>& histograms, int compression);

}  // namespace orvane::python

#endif
