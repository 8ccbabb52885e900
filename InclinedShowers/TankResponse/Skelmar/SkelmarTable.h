#ifndef INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_SKELMARTABLE_H
#define INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_SKELMARTABLE_H

/// Tank signal distributions of 1 to 9 muons at zenith angles 60°, 62°, …,
/// 88°, built from one ROOT file of single-muon signal histograms
/// "p60_1" … "p88_1" by repeated discrete convolution, with two laws fitted
/// over those nine muon numbers that extend the mean (∝ n) and the spread
/// (√(a + b·n)) to any muon number. Owned by SkelmarTankResponseNS's model.
///
/// A query at a zenith angle between two tabulated ones interpolates the two
/// neighbours' answers linearly in the angle; angles outside 60°…88° are
/// answered by the nearest end. The signal is in VEM, angles in rad.
/// Filled once by OpenFile; the const queries may then run concurrently.

#include <InclinedShowers/TankResponse/TabulatedPDF.h>

#include <array>
#include <string>
#include <vector>

namespace SkelmarTankResponseNS {

class SkelmarTable {
 public:
  static constexpr int kTableLimit = 9;

  /// One tabulated zenith angle.
  struct TableItem {
    double theta = 0;  ///< zenith [rad]
    /// Reference location of the n-muon signal: the mean for one muon, the
    /// median for two or more (index n − 1).
    std::array<double, kTableLimit> mean{};
    /// Fitted mean law: mean signal of n muons = parMean·n.
    double parMean = 0;
    /// Fitted spread law: spread of n muons = √(parSigma[0] + parSigma[1]·n).
    std::array<double, 2> parSigma{};
    /// Normalised signal density of n muons (index n − 1).
    std::array<tls::TabulatedPDF, kTableLimit> tpf;
    /// Full-range first and second moments of tpf, computed once at load
    /// because the model's Mean and StDev ask for them at every call.
    std::array<double, kTableLimit> moment1{};
    std::array<double, kTableLimit> moment2{};
    bool hasMoments = false;

    operator double() const { return theta; }
    const tls::TabulatedPDF& GetTPF(const int nmu) const { return tpf[nmu - 1]; }
    tls::TabulatedPDF& GetTPF(const int nmu) { return tpf[nmu - 1]; }
    double GetMean(const int nmu) const { return mean[nmu - 1]; }
    double& GetMean(const int nmu) { return mean[nmu - 1]; }
    // Muon numbers beyond the tables, as many as an unsigned long holds.
    double GetFittedMean(const double nmu) const { return nmu * parMean; }
    double GetFittedSigma(double nmu) const;
  };
  using InternalTable = std::vector<TableItem>;

  /// An empty table; every query on it throws utl::NoDataForModelException.
  SkelmarTable() = default;
  /// Reads `fileName` (see OpenFile).
  explicit SkelmarTable(const std::string& fileName);

  /// Reads the histograms "p60_1" … "p88_1" of the ROOT file `fileName` and
  /// appends one item per angle, writing "SkelmarTankResponse convolving",
  /// one "." per angle and an end of line to standard output. Throws
  /// utl::NoDataForModelException "ERROR: could not open file <name>" when
  /// the file cannot be opened as a ROOT file, "ERROR: Histogram <h> not
  /// found in <name>\n" when a histogram is missing (the items appended so
  /// far stay), and one naming the histogram when it cannot be decoded, has
  /// fewer than 2 bins or unequal bins, or has empty bins but no positive
  /// finite RMS to refill them from. Call it once.
  void OpenFile(const std::string& fileName);

  // Queries. A NaN `theta` gives NaN from each of them.

  /// Signal density [1/VEM] of `signal` [VEM] for 1 ≤ `nmu` ≤ 9 muons at
  /// `theta`; between two angles each neighbour's density is read at the
  /// same offset from its own reference location, and the two are
  /// interpolated.
  double PDF(double signal, double theta, int nmu) const;
  /// Probability that the signal does not exceed `signalmin`, for
  /// 1 ≤ `nmu` ≤ 9: 1 above the last grid point, the front half cell's mass
  /// (not 0) below the first one.
  double CDF(double signalmin, double theta, int nmu) const;
  /// Full-range moment of order `order` [VEM^order] of the `nmu`-muon
  /// density, 1 ≤ `nmu` ≤ 9.
  double Moment(double theta, int nmu, int order) const;
  /// The fitted laws for any `nmu` [VEM]; the spread interpolates the square
  /// roots, not the variances.
  double GetFittedMean(double theta, double nmu) const;
  double GetFittedSigma(double theta, double nmu) const;

  int GetTableLimit() const { return kTableLimit; }
  int GetThetaMinDeg() const { return kThetaMinDeg; }
  int GetThetaMaxDeg() const { return kThetaMaxDeg; }

  /// The items in increasing zenith order.
  const InternalTable& GetTable() const { return fTable; }

 private:
  static constexpr int kThetaMinDeg = 60;
  static constexpr int kThetaMaxDeg = 88;
  static constexpr int kThetaStepDeg = 2;

  InternalTable::const_iterator UpperLimit(double theta) const;
  void RequireItems() const;
  template <class ItemAnswer>
  double Interpolate(double theta, ItemAnswer answer) const;

  InternalTable fTable;
};

}  // namespace SkelmarTankResponseNS

/// The table's name outside its model's namespace, as 0.1.0 had it; kept for
/// one release.
using SkelmarTable [[deprecated("use SkelmarTankResponseNS::SkelmarTable")]] = SkelmarTankResponseNS::SkelmarTable;

#endif
