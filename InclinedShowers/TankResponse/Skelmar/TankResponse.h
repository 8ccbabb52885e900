#ifndef INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_TANKRESPONSE_H
#define INCLINEDSHOWERS_TANKRESPONSE_SKELMAR_TANKRESPONSE_H

/// Signal of muons in a tank at zenith 60° to 88°, from measured or
/// simulated single-muon signal histograms: 1 to 9 muons from their
/// convolved densities in a SkelmarTable, 10 or more from a Gaussian whose
/// mean and width follow the table's fitted laws. The distance r plays no
/// part. Obtained through tls::TankResponseFactory under
/// "SkelmarTankResponse".
///
/// Configuration (child of "SkelmarTankResponse"):
///   <DataFile> file.root </DataFile>   single-muon histograms p60_1 … p88_1,
///                                      relative to the configuration file

#include <InclinedShowers/TankResponse/Skelmar/SkelmarTable.h>
#include <tls/VTankResponse.h>
#include <utl/Branch.h>

#include <memory>

namespace SkelmarTankResponseNS {

class TankResponse : public tls::VTankResponse {
 public:
  /// The configuration element's name, by which the factory and the tool
  /// know the model.
  static constexpr const char* kElementName = "SkelmarTankResponse";

  /// The one Skelmar model of the process, built from the first branch
  /// passed in (reading and convolving the data file, with its progress
  /// line on standard output). Throws utl::NoDataForModelException when the
  /// file or a histogram is missing or unusable; then no instance is kept.
  static TankResponse& GetInstance(utl::Branch branch);
  /// A Skelmar model of its own, built from `branch` as GetInstance builds
  /// the shared one (same output and exceptions) and owned by the caller:
  /// two configurations give two independent models.
  static std::unique_ptr<tls::VTankResponse> Create(const utl::Branch& branch);

  /// Density of `signal` [VEM] for `nmuon` muons at `theta` [rad] (clamped
  /// to 60°…88° by the table): for no muons a unit mass at 0 (1 at exactly
  /// 0, else 0), for 1 to 9 the tabulated density, from 10 on the Gaussian.
  double PDF(double signal, double theta, double r, unsigned long nmuon) const override;
  /// Probability of a signal not above `signalmin`. For no muons the step
  /// that matches the PDF: 0 below 0, 1 from 0 on.
  double CDF(double signalmin, double theta, double r, unsigned long nmuon) const override;
  /// Mean signal [VEM]: 0 for no muons, the tabulated density's mean for 1
  /// to 9, the fitted mean law from 10 on.
  double Mean(double theta, double r, unsigned long nmuon) const override;
  /// Standard deviation [VEM]: 0 for no muons, from the tabulated density's
  /// full-range moments for 1 to 9, the fitted spread law (fitted to the
  /// central 90 % of the densities) from 10 on.
  double StDev(double theta, double r, unsigned long nmuon) const override;
  /// 60° and 88°.
  double GetThetaMin() const override;
  double GetThetaMax() const override;
  /// 0 and 5 m.
  double GetRadiusMin() const override;
  double GetRadiusMax() const override;

  const SkelmarTable& GetTable() const { return fTable; }

 private:
  explicit TankResponse(const utl::Branch& branch);
  ~TankResponse() override = default;
  TankResponse(const TankResponse&) = delete;
  TankResponse& operator=(const TankResponse&) = delete;

  SkelmarTable fTable;
};

}  // namespace SkelmarTankResponseNS

#endif
