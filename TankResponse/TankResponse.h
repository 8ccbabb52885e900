// SPDX-License-Identifier: BSD-3-Clause
#ifndef TANKRESPONSE_TANKRESPONSE_H
#define TANKRESPONSE_TANKRESPONSE_H

/// Tabulated tank simulator: photoelectron numbers of muons, electrons and
/// photons entering a water-Cherenkov tank, sampled from distributions that a
/// detailed Geant4 simulation produced once on a grid of kinetic energy and
/// zenith angle, and interpolated between the four nodes around a particle.
///
/// A module builds one object with a data directory D. In load mode the
/// three record tables come from the table files D/cdffiles-2010/<particle>.dat;
/// in build mode they are built from the Geant4 result files
/// D/g4files-2010/<particle>/ke<lke>_to<theta>.dat and the table files are
/// written. Messages go to standard output; a table file that cannot be read
/// or written ends the process with exit status 1. The caller owns the random
/// engine and passes one uniform number per sample. Energies are in GeV,
/// angles in radians unless stated, lengths in cm. One thread at a time.

#include <TankResponse/Constants.h>
#include <TankResponse/PeCDF.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TabulatedTankSimulatorNS {

class TankResponse {
 public:
  /// Signal of one photoelectron [VEM] (164.6 photoelectrons per VEM).
  static constexpr double VEMperPE = 0.006075334143377886;
  /// Tank top area [cm²], height [cm] and radius [cm].
  static constexpr double tankarea = 100000.0;
  static constexpr double tankh = 120.0;
  static constexpr double tankr = 178.4;

  /// Decides, in build mode, whether the tables just built may replace the
  /// table files: called once with the finished object before the files
  /// are replaced; false keeps the old files as they are.
  using TablesCheck = std::function<bool(const TankResponse& built)>;

  /// `buildFlag` false: load the tables from the table files under
  /// `dataDirectory`; true: build them from the Geant4 result files under
  /// `dataDirectory` (a missing one leaves its node empty) and write the
  /// table files into the existing folder dataDirectory/cdffiles-2010. An
  /// empty `dataDirectory` means the working directory.
  /// Ends the process with status 1 when a table file cannot be read or
  /// written.
  ///
  /// Build mode writes the three table files into a fresh folder beside
  /// cdffiles-2010 (so `dataDirectory` must be writable) and exchanges it with the old
  /// folder once all three are written: a failure or a kill at any moment
  /// leaves the complete old set or the complete new one, never a mix.
  TankResponse(bool buildFlag, std::string dataDirectory);
  /// The same, with `mayReplace` consulted in build mode before the new
  /// tables replace the old ones (not called in load mode).
  TankResponse(bool buildFlag, std::string dataDirectory, const TablesCheck& mayReplace);
  /// Called in build mode after each node's Geant4 result file is read,
  /// with the nodes read so far and those of all three particles.
  using BuildProgress = std::function<void(std::size_t nodesRead, std::size_t nodes)>;
  /// The same, reporting how far the build is to `progress` (not called in
  /// load mode).
  TankResponse(bool buildFlag, std::string dataDirectory, const TablesCheck& mayReplace, const BuildProgress& progress);
  /// Copies hold tables of their own.
  TankResponse(const TankResponse& other);
  TankResponse& operator=(const TankResponse& other);
  TankResponse(TankResponse&&) = default;
  TankResponse& operator=(TankResponse&&) = default;

  /// Loads the tables as TankResponse(false, dataDirectory) does, for callers that
  /// must not end the process (an interpreter): a table file that does not
  /// exist throws std::filesystem::filesystem_error (no_such_file_or_directory,
  /// with its path); one that cannot be read, is short or malformed throws
  /// utl::NoDataForModelException naming it.
  static std::unique_ptr<TankResponse> Load(std::string dataDirectory);

  /// Fills probDecay and dprobDecay of both records of every muon pair from
  /// their entry counts (0 for a pair without entries).
  void SetDecayProb();

  double GetVEMperPE() const { return VEMperPE; }
  double GetHeight() const { return tankh; }
  double GetRadius() const { return tankr; }
  double GetArea() const { return tankarea; }

  /// The straight line through (x[0], y[0]) and (x[1], y[1]) at x0;
  /// extrapolates outside [x[0], x[1]].
  double Interpolate(const double* x, const double* y, double x0) const;

  /// Photoelectron number at cumulative fraction `f` of the record's high
  /// part (a real number; 9 at fraction 0), its mean for f = -100, 10 when
  /// the record has no high points. A fraction at or above the last high
  /// point is extrapolated like one just below it.
  double GetSignalBin(double f, const PeCDF& fPeCDF) const;

  /// Photoelectrons of a Michel electron emitted at zenith `ptheta` [rad],
  /// sampled with the photon tables, for a uniform `rnd` in [0, 1]; 22.0564
  /// (its mean) for rnd = -100; 0 for rnd outside [0, 1] or on no interval
  /// of the spectrum.
  double GetPeDecay(double rnd, double ptheta) const;

  /// Photoelectrons of a particle `itype` (0 muon, 1 electron, 2 photon) of
  /// kinetic energy `ke` [GeV] at zenith `theta` [rad], for a uniform `f`
  /// strictly inside (0, 1): a whole number; or the mean (not rounded) for
  /// f = -100. Sets `decayFlag` when a muon was sampled as decaying and
  /// `outsideRange` when the point lies outside the grid (values are then
  /// extrapolated from the edge cells, without clamping). Returns 0, with
  /// a warning line, when a surrounding node has no entries or an incomplete
  /// record; 0 silently for another `itype`, another `f`, and for a `ke`
  /// that is not positive and finite or a `theta` that is not finite (those
  /// also set `outsideRange`).
  double GetPe(double ke, double theta, int itype, double f, bool& decayFlag, bool& outsideRange) const;

  /// Grid lookup of particle `itype` (0 muon, 1 electron, 2 photon) at
  /// `logEnergy` = log10(ke / GeV) and zenith `theta` [rad]: fills
  /// corners[0..3] with the table indices of the surrounding records (lower
  /// and upper energy at the lower zenith, then at the upper zenith; the
  /// non-decay record for muons), sets `outsideGrid` when the point is
  /// outside the grid (or NaN; the cell is then the first one on that axis)
  /// and returns the index of the nearest node (lower node on ties; -1 for a
  /// NaN or infinite input). Throws std::logic_error for an unknown `itype`.
  int GetBin(double logEnergy, double theta, int itype, int* corners, bool& outsideGrid) const;

  /// Copy of record `ibin` of the particle's table, printed as one line.
  /// With `combineMuon` (muons, even `ibin`) the statistics are those of the
  /// pair ibin, ibin+1 together (NaN when the pair has no entries). Throws std::logic_error for an unknown
  /// `itype` and std::out_of_range for an index outside the table.
  PeCDF GetCDF(int itype, int ibin, bool combineMuon) const;

  /// The record table of a particle (read-only), layout energy-major,
  /// zenith-minor, muons in (non-decay, decay) pairs. Throws
  /// std::logic_error for an unknown `itype`.
  const std::vector<PeCDF>& GetTable(int itype) const;

  /// "muon", "electron", "gamma", or "unknownParticle".
  const char* GetParticleName(int itype) const;

  /// Reads the Geant4 result file of the node named by `pCDF` (itype, lke,
  /// theta_deg) into `pCDF` and, for muons, the decaying ones into
  /// `pCDF_dec`, and finishes both. False, with a message, when the file
  /// cannot be opened or is not a regular file (records untouched), or an
  /// entry is short, holds a zenith or energy that is not finite or a
  /// photoelectron number that is not a non-negative int, or would take the
  /// node's entry count past the int range (records unfinished).
  bool ReadG4File(PeCDF& pCDF, PeCDF& pCDF_dec) const;

  /// Turns a record's sums and histogram into mean, rms, median, cut
  /// probability and CDF points (at most about 300 high points), and
  /// empties the histogram.
  void SetUpCDFs(PeCDF& pCDF) const;

  /// Fills the first `size` keyed records of `fCDFs` from the particle's
  /// table file. False, with a message where there is one, when the file
  /// cannot be opened or is not a regular file, is short or malformed, holds
  /// a record that fits no slot or a slot twice, a number that is not
  /// finite, a probability outside [0, 1], negative or inconsistent entry
  /// counts, or a muon pair whose entries together pass the int range.
  bool ReadCDFFile(std::vector<PeCDF>* fCDFs, int size) const;

  /// Writes a whole table to the table file of its first record's particle
  /// in the folder cdffiles-2010 (which must exist), through a synced
  /// temporary file renamed at the end (a failed write leaves an existing
  /// table file intact; while build mode writes its set, into the fresh
  /// folder). False on failure, with "Could not open ..." when the file
  /// cannot be opened for writing (missing folder, a directory in its place,
  /// no permission) or "Error writing ..." when writing or renaming fails;
  /// false for an empty table.
  bool WriteCDFFile(const std::vector<PeCDF>* fCDFs) const;

  /// sqrt(n1·n1/n2 + n1) / n2: the statistical error of the ratio n1/n2.
  double ErrorRatio(double n1, double n2) const;

  /// Path of the Geant4 result file of a record's node, and of a particle's
  /// table file, under the data directory.
  std::string G4FileName(const PeCDF& pCDF) const;
  std::string CDFFileName(int itype) const;

 private:
  // The fields of a record that sampling reads, gathered when the tables are
  // set up so that a sample touches one small entry per corner.
  struct SampleNode {
    double fLke;
    double fTheta;
    double fProbDecay;
    double fProbCut;
    double fMean;
    const std::pair<int, double>* fCdf;  // the record's CDF points
    std::size_t fSize;
    // Entries, with its decay twin's for a muon's non-decay record: the
    // test for an empty corner.
    int fEntries;
    // High fractions that never decrease, so that sampling may search them
    // and still find the point a scan would.
    bool fSorted;
  };
  struct Grid {
    const double* fTheta;  // zenith nodes [deg]
    const double* fThetaRad;
    int fNx;
    const double* fLke;
    int fNy;
    const std::vector<PeCDF>* fTable;
    const std::vector<SampleNode>* fNodes;
  };
  // The grid and table of a particle; false for an unknown code.
  bool FindGrid(int itype, Grid& grid) const;
  // The same, throwing std::logic_error for an unknown code with the name
  // of the public function asked (`caller`) and the place of the check.
  Grid GetGrid(int itype, const char* caller) const;
  enum FailureMode { eExitOnFailure, eThrowOnFailure };
  TankResponse(bool buildFlag, std::string dataDirectory, FailureMode onFailure, const TablesCheck& mayReplace,
               const BuildProgress& progress);
  // `read` counts the nodes read in build mode, of `nodes` in all.
  void BuildTable(bool build, int itype, FailureMode onFailure, const BuildProgress& progress, std::size_t& read,
                  std::size_t nodes);
  // Build mode: the fresh folder the set is written into, and its exchange
  // with the old one.
  void StageTables();
  void ReplaceTables(const TablesCheck& mayReplace);
  void DiscardStagedTables();
  // Sampling (Sampling.cc): what it reads of each record, one record's
  // signal at a fraction, and the cell around one GetPe request.
  void SetUpSampleNodes();
  double SignalAtFraction(double f, const PeCDF& pCDF, bool sorted) const;
  class CellSampler;

  std::vector<PeCDF> fElectronCDFs;
  std::vector<PeCDF> fGammaCDFs;
  std::vector<PeCDF> fMuonCDFs;
  std::string fDataDir;
  // While build mode writes its set: where the table files go (empty when
  // no fresh folder could be made, which fails the writing).
  bool fWritingSet = false;
  std::string fStagingDir;
  // What sampling reads of each record, side by side with the tables.
  std::vector<SampleNode> fElectronNodes;
  std::vector<SampleNode> fGammaNodes;
  std::vector<SampleNode> fMuonNodes;
};

}  // namespace TabulatedTankSimulatorNS

#endif
