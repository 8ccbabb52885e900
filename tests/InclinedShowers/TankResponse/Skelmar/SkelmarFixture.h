// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_SKELMARFIXTURE_H
#define TESTS_INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_SKELMARFIXTURE_H

// Small Skelmar data files for the tests: for each zenith angle in degrees,
// the bin contents of a single-muon histogram on [xmin, xmax), filled at
// the bin centres so that the stored sums (mean, RMS) match the contents.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace skelmartest {

using Contents = std::vector<double>;

/// A fresh path under the test temporary folder.
std::string TempPath(const std::string& name);

/// Writes histograms "p<deg>_1" for the angles given.
void WriteSkelmarFile(const std::string& path, const std::map<int, Contents>& histograms, double xmin, double xmax);

/// All fifteen angles 60 … 88 with contents made by `contents(deg)`.
std::map<int, Contents> AllAngles(const std::function<Contents(int)>& contents);

}  // namespace skelmartest

#endif
