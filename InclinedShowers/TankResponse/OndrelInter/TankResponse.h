// SPDX-License-Identifier: BSD-3-Clause
#ifndef INCLINEDSHOWERS_TANKRESPONSE_ONDRELINTER_TANKRESPONSE_H
#define INCLINEDSHOWERS_TANKRESPONSE_ONDRELINTER_TANKRESPONSE_H

/// Signal of muons in a tank interpolated from simulated signal histograms
/// for 1 to 8 muons, recorded at 15 zenith angles (60°, 62°, …, 88°) and 8
/// distances from the shower axis (100 m to 1000 m, even in log10 r). Each
/// histogram is a trace of at most NBIN bins of width fDS; whole traces are
/// interpolated over zenith and log10 r with natural 2-D cubic splines and
/// weighted by a trigger curve s^a / (s^a + b). More muons follow a normal
/// law from the one-muon mean and RMS; up to 30 muons the CDF comes from a
/// table of silent-tank values per zenith band and muon number. A flag
/// chooses the data or the simulation set of trigger curve and table.
/// Obtained through tls::TankResponseFactory under "OndrelInterTankResponse".
///
/// Configuration (children of "OndrelInterTankResponse"; files relative to
/// the configuration file):
///   <Simulation> false </Simulation>            use the simulation set
///   <DataFile> signals.root </DataFile>         thPmt_<θ°>_<rr>_0 (1 muon)
///                                               and thConv_<θ°>_<rr>_0_<n>
///                                               (n = 2 … 8) histograms
///   <DataSilentFile> … </DataSilentFile>        480 "int int value" records,
///   <DataSilentSimFile> … </DataSilentSimFile>  zenith row outer, muon inner
///   <TriggerParameters> a b </TriggerParameters>
///   <TriggerSimParameters> a b </TriggerSimParameters>
///
/// Every zenith is clamped to [60°, 88°] and every distance to [100 m,
/// 1000 m] (r = 0 counts as 100 m; a negative r has no logarithm, so what
/// depends on r is NaN). After construction the model is read-only: all
/// operations may be called from several threads at once.

#include <tls/VTankResponse.h>
#include <utl/Branch.h>
#include <utl/Spline/Interpolator2D.h>
#include <utl/Spline/VectorInterpolator2D.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OndrelInterTankResponseNS {

class TankResponse : public tls::VTankResponse {
 public:
  /// The configuration element's name, by which the factory and the tool
  /// know the model.
  static constexpr const char* kElementName = "OndrelInterTankResponse";

  /// The one interpolated model of the process, built from the first branch
  /// passed in. Throws utl::NoDataForModelException when the data file
  /// cannot be opened ("ERROR: could not open file <path>"), a histogram is
  /// missing ("ERROR: Histogram <name> not found in <path>\n"), unreadable,
  /// has more than NBIN bins or non-finite contents; throws
  /// utl::InvalidConfigurationException for a missing child or a trigger
  /// list of fewer than two values. Unreadable silent-tank files are no
  /// error: their missing entries count as 0 (and a warning is logged).
  static TankResponse& GetInstance(utl::Branch branch);
  /// A interpolated model of its own, built from `branch` as GetInstance builds
  /// the shared one (same output and exceptions) and owned by the caller:
  /// two configurations give two independent models.
  static std::unique_ptr<tls::VTankResponse> Create(const utl::Branch& branch);

  /// For 1 to 8 muons: the interpolated trace bin holding `signal` [VEM]
  /// (signals beyond the last bin read the last one) times the trigger
  /// probability; 0 for `signal` ≤ 0 and for a negative product. The trace
  /// is a density per bin, not divided by fDS. For more than 8 muons the
  /// normal density with mean n·⟨S₁⟩ and width √n·σ₁, at any signal, without
  /// trigger factor. 0 for `muons` = 0 (no signal has a density).
  double PDF(double signal, double theta, double r, unsigned long muons) const override;
  /// For 1 to 30 muons: 1 − the silent-tank value of the zenith band
  /// ⌊(θ/° − 59)/2⌋ and muon number, whatever `threshold` and `r`. For more
  /// than 30 muons the normal distribution function of `threshold` with the
  /// PDF's mean and width. 1 for `muons` = 0 (no muon, no signal, which is
  /// below any threshold). NaN for a NaN zenith.
  double CDF(double threshold, double theta, double r, unsigned long muons) const override;
  /// n times the interpolated one-muon mean [VEM].
  double Mean(double theta, double r, unsigned long muons) const override;
  /// √n times the interpolated one-muon RMS [VEM].
  double StDev(double theta, double r, unsigned long muons) const override;
  /// 60° and 88° [rad].
  double GetThetaMin() const override;
  double GetThetaMax() const override;
  /// 100 m and 1000 m.
  double GetRadiusMin() const override;
  double GetRadiusMax() const override;

  /// Signal bins of a trace.
  static const int NBIN = 2860;

  /// Name of the histogram of `muons` muons at zenith node `thetaDegrees` and
  /// distance node `distanceIndex` in the data file: "thPmt_<θ>_<r>_0" for
  /// one muon, "thConv_<θ>_<r>_0_<n>" for more. Writers of such files use it.
  static std::string HistogramName(unsigned long muons, int thetaDegrees, int distanceIndex);
  /// Probability s^a / (s^a + b) that a signal s > 0 [VEM] triggers the
  /// tank; 1 where s^a overflows (the limit, rather than inf/inf).
  static double TriggerProbability(double signal, double a, double b);

 private:
  using OndrelTankModel = utl::Spline::VectorInterpolator2D;
  using OndrelAvgTankModel = utl::Spline::Interpolator2D;
  using OndrelSigmaTankModel = utl::Spline::Interpolator2D;

  explicit TankResponse(const utl::Branch& branch);
  ~TankResponse() override;
  TankResponse(const TankResponse&) = delete;
  TankResponse& operator=(const TankResponse&) = delete;

  static unsigned long GetMaxMuonNumber() { return 8; }
  static int GetThetaMinDeg() { return 60; }
  static int GetThetaMaxDeg() { return 88; }
  static int GetLogrMin() { return 2; }
  static int GetLogrMax() { return 3; }

  void ReadHistograms(const std::string& path);
  void ReadSilentTable(const std::string& path, int set);
  /// Zenith [rad] and log10 r clamped to the grid.
  void Clamp(double theta, double r, double& th, double& lr) const;
  int GetSet() const { return fSimulationMode ? 1 : 0; }

  bool fSimulationMode = false;
  double fDS = 0;
  double fTriggerParameters[2][2] = {};
  double fProbNoTriggerSilent[2][16][30] = {};
  // The histograms of the data file, whose bins the splines of
  // fOndrelTankModel read when they are first evaluated.
  struct NodeTraces;
  std::unique_ptr<const NodeTraces> fNodeTraces;
  std::vector<OndrelTankModel> fOndrelTankModel;  // index: muon number − 1
  std::optional<OndrelAvgTankModel> fOndrelAvgTankModel;
  std::optional<OndrelSigmaTankModel> fOndrelSigmaTankModel;

  // Lets the unit tests build independent instances (e.g. both modes).
  friend class TestAccess;
};

}  // namespace OndrelInterTankResponseNS

#endif
