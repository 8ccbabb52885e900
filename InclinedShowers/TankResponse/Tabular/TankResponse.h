#ifndef INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TANKRESPONSE_H
#define INCLINEDSHOWERS_TANKRESPONSE_TABULAR_TANKRESPONSE_H

/// Table-driven tank response: from the single-muon signal histogram given
/// at each node of a regular grid in zenith angle and log10 of the distance
/// from the shower axis, the signal distribution of n = 1 … NMuons muons is
/// tabulated at construction by repeated discrete convolution, with a
/// central-limit Gaussian where the convolved histogram runs out. Evaluation
/// interpolates bilinearly between the four surrounding nodes, reading each
/// node's distribution at the same number of its own standard deviations
/// from its own mean. Obtained through tls::TankResponseFactory under
/// "TabularTankResponse".
///
/// Configuration (children of "TabularTankResponse"):
///   <NMuons> 30 </NMuons>               muon counts tabulated, ≥ 1
///   <DataFile> file.xml </DataFile>      relative to the configuration file
///   <PDFSmoothing> 1 </PDFSmoothing>     half-width of the density window,
///                                        in signal bins, > 0
///
/// Data file: any root element whose child elements are the grid nodes,
///   <node x="zenith/deg" y="log10(r/m)" ds="bin width/VEM"> h0 h1 … </node>
/// listed so that every zenith and distance value first appears beyond the
/// range of those before it (increasing zenith, and increasing distance
/// within each zenith, does that); every grid cell must be given exactly
/// once.
///
/// The tables are built in one OpenMP parallel region over the nodes, using
/// the runtime's default team size (OMP_DYNAMIC=true lets it shrink the team
/// on a busy machine), the nodes handed out one at a time, the longest
/// first; the convolutions run in the widest vector instructions the CPU
/// has (ORVANE_TABULAR_KERNEL=baseline|avx2|avx512 asks for a narrower
/// one). The tables do not depend on either choice, bit for bit. After
/// construction the model is read-only and may be evaluated from several
/// threads at once.

#include <tls/VTankResponse.h>
#include <utl/Branch.h>

#include <boost/multi_array.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace TabularTankResponseNS {

class TankResponse final : public tls::VTankResponse {
 public:
  /// The configuration element's name, by which the factory and the tool
  /// know the model.
  static constexpr const char* kElementName = "TabularTankResponse";

  /// The one tabular model of the process, built from the first branch
  /// passed in (later branches are ignored). Prints "TabularTankResponse
  /// convolving", a "." per grid node and an end of line on standard output
  /// while it builds. Throws utl::InvalidConfigurationException for NMuons =
  /// 0, PDFSmoothing ≤ 0 or so small against the bin width that the
  /// density's window rounds to nothing, a data file without entries or
  /// with a single zenith, two entries for one grid cell, a cell no entry
  /// reaches, a non-finite coordinate, a bin width ≤ 0, an empty, negative
  /// or content-free histogram (each naming the file and the entry), and
  /// tables larger than the machine's memory;
  /// boost::bad_lexical_cast (with a message naming the entry) for a missing
  /// or non-numeric attribute "x", "y" or "ds"; the configuration tree's
  /// exceptions for missing children and unreadable files.
  static TankResponse& GetInstance(utl::Branch branch);
  /// A tabular model of its own, built from `branch` as GetInstance builds
  /// the shared one (same output and exceptions) and owned by the caller:
  /// two configurations give two independent models.
  static std::unique_ptr<tls::VTankResponse> Create(const utl::Branch& branch);

  /// Density of `signal` [VEM] for `nmuons` muons at zenith `theta` [rad]
  /// and distance `r` [m]: for nmuons ≤ NMuons (0 included) the finite
  /// difference of CDF over [signal − h, signal + h], h = PDFSmoothing bins,
  /// with the window cut at 0; beyond NMuons the Gaussian of Mean and StDev.
  /// A window that rounds to nothing is taken uncut (signal = −h) or, where
  /// h is below the spacing of doubles at `signal`, as the neighbouring
  /// doubles, so that the answer is a slope of CDF, never 0/0.
  double PDF(double signal, double theta, double r, unsigned long nmuons) const override;
  /// Probability of a signal below `signalmax` [VEM]. For nmuons = 0: 1 for a
  /// positive `signalmax`, else 0. For nmuons ≤ NMuons: the tables, read at
  /// matched standardised signal and interpolated bilinearly; a node whose
  /// table ends below its matched signal contributes its Gaussian. Beyond
  /// NMuons: the Gaussian of Mean and StDev. `theta` and `r` outside the grid
  /// are clamped to its edge; a negative or NaN `r` or a NaN `theta` gives
  /// NaN.
  double CDF(double signalmax, double theta, double r, unsigned long nmuons) const override;
  /// nmuons times the interpolated single-muon mean [VEM].
  double Mean(double theta, double r, unsigned long nmuons) const override;
  /// √nmuons times the interpolated single-muon standard deviation [VEM].
  double StDev(double theta, double r, unsigned long nmuons) const override;
  /// The lowest and highest zenith of the grid [rad].
  double GetThetaMin() const override;
  double GetThetaMax() const override;
  /// 10^(lowest y) and 10^(highest y) [m]; 1 m and 10 m for a file with a
  /// single distance.
  double GetRadiusMin() const override;
  double GetRadiusMax() const override;

 private:
  TankResponse();
  TankResponse& operator=(const TankResponse&);
  explicit TankResponse(const utl::Branch& branch);
  ~TankResponse() override = default;

  /// Linear interpolation of one tabulated CDF `v` at `signal`; 0 for a
  /// non-positive signal, the Gaussian (`mean`, `sigma`) beyond the table.
  double EvaluateCdf(const std::vector<double>& v, double signal, double mean, double sigma) const;

  struct Corners;
  /// The four grid cells around (`theta`, log10 `r`), clamped to the grid.
  Corners FindCorners(double theta, double r) const;
  /// CDF from the corners of the query point.
  double CdfAt(const Corners& corners, double signalmax, unsigned long nmuons) const;

  std::size_t fNX = 0;
  double fX = 0;
  double fDX = 0;
  std::size_t fNY = 0;
  double fY = 0;
  double fDY = 0;
  double fDS = 0;
  boost::multi_array<double, 2> fMean;
  boost::multi_array<double, 2> fSigma;
  boost::multi_array<std::vector<double>, 3> fCdf;
  double fSmooth = 0;

  // Lets the unit tests and benchmarks build private instances and read the
  // tables bit for bit.
  friend struct TankResponseAccess;
};

}  // namespace TabularTankResponseNS

#endif
