// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_INCLINEDSHOWERS_TANKRESPONSE_ONDRELINTER_ONDRELINTERFIXTURE_H
#define TESTS_INCLINEDSHOWERS_TANKRESPONSE_ONDRELINTER_ONDRELINTERFIXTURE_H

// Small data sets for the interpolated tank response model, written with the
// project's ROOT writer into a fresh folder. Contents are linear in the zenith
// node, the distance node and the bin, so the natural splines reproduce them
// exactly between nodes too and every expected value is known in closed form.

#include <InclinedShowers/TankResponse/OndrelInter/TankResponse.h>
#include <utl/Branch.h>

#include <memory>
#include <set>
#include <string>

namespace OndrelInterTankResponseNS {

// Builds independent instances, bypassing the one-instance GetInstance.
class TestAccess {
 public:
  static std::shared_ptr<const TankResponse> Build(const utl::Branch& branch)
  {
    return std::shared_ptr<const TankResponse>(new TankResponse(branch), [](const TankResponse* m) { delete m; });
  }
};

}  // namespace OndrelInterTankResponseNS

namespace ondrelfixture {

constexpr double kBinWidth = 0.25;  // VEM
constexpr double kTrigger[2][2] = {{2, 1}, {3, 0.5}};

/// Bins of the histograms of `nmu` muons: 12, 6, then 14, and 2860 for 8.
int NBins(unsigned long nmu);
/// Content of bin b (1-based) of the `nmu`-muon histogram at node (ze, rr);
/// ze and rr may lie between nodes. Bin 3 of 5 muons is negative.
double Content(unsigned long nmu, double ze, double rr, int b);
/// The trace element k (0-based) the model builds for `nmu` muons: the
/// content of the highest muon number ≤ nmu whose histogram reaches bin k+1.
double Trace(unsigned long nmu, double ze, double rr, int k);
/// The one-muon mean and RMS stored in the histograms.
double Mean1(double ze, double rr);
double Rms1(double ze, double rr);
/// Silent-tank value of set (0 data, 1 simulation), row p, muon number − 1.
double Silent(int set, int p, int k);
double Trigger(double signal, int set);

/// Zenith [rad] and distance [m] of a (possibly fractional) node.
double Theta(double ze);
double Radius(double rr);

struct Options {
  std::set<std::string> omit;  // histograms left out
  std::string tooLong;         // this one gets NBIN + 1 bins
  std::string wideBins;        // this one gets bins twice as wide
  int silentRecords = 480;     // records written to each silent file
  bool writeSilentFiles = true;
  std::string trigger = "2 1";  // text of TriggerParameters
};

/// A folder with the data files and a configuration; removed on destruction.
class DataSet {
 public:
  explicit DataSet(const Options& options = Options());
  ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  const std::string& GetFolder() const { return fFolder; }
  std::string GetRootFile() const { return fFolder + "/signals.root"; }
  /// The model element, parsed from a configuration file in the folder.
  utl::Branch GetBranch(bool simulation) const;

 private:
  std::string fFolder;
  Options fOptions;
};

}  // namespace ondrelfixture

#endif
