// SPDX-License-Identifier: BSD-3-Clause
// The tabulated tank simulator as a whole: its construction in load and
// build mode, copies, the record tables of the three particles and what
// is read from them as records (GetCDF, GetTable, decay probabilities).
// The stages are beside it: the Geant4-result reader (Geant4Results.cc),
// the table files (TableFiles.cc, TableSet.cc), the grid lookup
// (GridLookup.h, GridLookup.cc) and the sampler (Sampling.h, Sampling.cc).

#include <TankResponse/GridLookup.h>
#include <TankResponse/TankResponse.h>

#include <utl/LibraryOutput.h>
#include <utl/NoDataForModelException.h>
#include <utl/Units.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace TabulatedTankSimulatorNS {

// Builds the record tables of the three particles and hands out records from them. The public
// constructors and Load all end in the private constructor, which runs BuildTable once per
// particle and gathers the sample nodes when every table is full. BuildTable first lays out
// records keyed by grid energy and zenith, then fills them from Geant4 results or from the table
// file, so a record's index alone tells its node. GetGrid is the common way from a particle code
// to its grid, table and nodes, and throws for an unknown code.
TankResponse::TankResponse(const bool flag, std::string dir) :
  TankResponse(flag, std::move(dir), eExitOnFailure, TablesCheck(), BuildProgress())
{}

TankResponse::TankResponse(const bool flag, std::string dir, const TablesCheck& mayReplace) :
  TankResponse(flag, std::move(dir), eExitOnFailure, mayReplace, BuildProgress())
{}

TankResponse::TankResponse(const bool flag, std::string dir, const TablesCheck& mayReplace,
                           const BuildProgress& progress) :
  TankResponse(flag, std::move(dir), eExitOnFailure, mayReplace, progress)
{}

std::unique_ptr<TankResponse>
TankResponse::Load(std::string dir)
{
  // The constructor taking a failure mode is private, so std::make_unique could not call it.
  return std::unique_ptr<TankResponse>(
      new TankResponse(false, std::move(dir), eThrowOnFailure, TablesCheck(), BuildProgress()));
}

TankResponse::TankResponse(const bool flag, std::string dir, const FailureMode onFailure, const TablesCheck& mayReplace,
                           const BuildProgress& progress) :
  fDataDir(std::move(dir))
{
  // An empty directory stays empty, which keeps the paths relative to the working directory; a
  // slash added to it would point them at the root.
  if (!fDataDir.empty())
    fDataDir += "/";
  // Must come before BuildTable, because WriteCDFFile chooses its destination from the state set
  // here.
  if (flag)
    StageTables();
  // Counts nodes, not records: a muon node counts once although it fills two records, in step with
  // the progress calls.
  std::size_t nodes = 0;
  for (const int itype : {kMuon, kElectron, kGamma}) {
    const Grid grid = GetGrid(itype, "TankResponse");
    nodes += std::size_t(grid.fNx) * std::size_t(grid.fNy);
  }
  std::size_t read = 0;
  for (const int itype : {kMuon, kElectron, kGamma})
    BuildTable(flag, itype, onFailure, progress, read, nodes);
  // Needs the finished tables, since the nodes point at the records' CDF points, and comes before
  // ReplaceTables so that the caller's check receives an object whose sample nodes are set up.
  SetUpSampleNodes();
  if (flag)
    ReplaceTables(mayReplace);
}

TankResponse::TankResponse(const TankResponse& other) :
  fElectronCDFs(other.fElectronCDFs),
  fGammaCDFs(other.fGammaCDFs),
  fMuonCDFs(other.fMuonCDFs),
  fDataDir(other.fDataDir),
  fWritingSet(other.fWritingSet),
  fStagingDir(other.fStagingDir)
{
  // Copied nodes would still point into the other object's records, so they are gathered anew from
  // this object's tables.
  SetUpSampleNodes();
}

TankResponse&
TankResponse::operator=(const TankResponse& other)
{
  if (this != &other) {
    fElectronCDFs = other.fElectronCDFs;
    fGammaCDFs = other.fGammaCDFs;
    fMuonCDFs = other.fMuonCDFs;
    fDataDir = other.fDataDir;
    fWritingSet = other.fWritingSet;
    fStagingDir = other.fStagingDir;
    SetUpSampleNodes();
  }
  return *this;
}

void
TankResponse::BuildTable(const bool build, const int itype, const FailureMode onFailure, const BuildProgress& progress,
                         std::size_t& read, const std::size_t nodes)
{
  const Grid grid = GetGrid(itype, "TankResponse");
  std::vector<PeCDF>& table = itype == kMuon ? fMuonCDFs : (itype == kElectron ? fElectronCDFs : fGammaCDFs);
  // Zenith runs fastest. With fNx = 10, the node j = 2, i = 3 is record 23 for electrons and
  // photons, and records 46 (no decay) and 47 (decay) for muons.
  const int records = (itype == kMuon ? 2 : 1) * grid.fNx * grid.fNy;
  table.clear();
  table.reserve(records);
  for (int j = 0; j < grid.fNy; ++j) {
    for (int i = 0; i < grid.fNx; ++i) {
      PeCDF record;
      record.itype = itype;
      record.decayFlag = 0;
      record.lke = grid.fLke[j];
      record.theta_deg = grid.fTheta[i];
      record.theta = grid.fTheta[i] * utl::kPi / 180;
      PeCDF twin = record;
      if (build) {
        // The records are pushed whatever this returns, so a missing result file leaves an empty
        // node and does not shift the indices after it.
        ReadG4File(record, twin);
        if (progress)
          progress(++read, nodes);
      }
      table.push_back(std::move(record));
      if (itype == kMuon) {
        twin.decayFlag = 1;
        table.push_back(std::move(twin));
      }
    }
  }
  // Reading relies on the keys set above: ReadCDFFile accepts a file record only if its energy and
  // zenith equal those of its slot.
  const bool done = build ? WriteCDFFile(&table) : ReadCDFFile(&table, records);
  // Done before the throw or the exit below, either of which would leave the staging folder
  // behind. In load mode there is no such folder to remove.
  if (!done)
    DiscardStagedTables();
  if (!done && onFailure == eThrowOnFailure) {
    const std::string path = CDFFileName(itype);
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored))
      throw std::filesystem::filesystem_error("no table file", path,
                                              std::make_error_code(std::errc::no_such_file_or_directory));
    throw utl::NoDataForModelException("cannot read the table file " + path +
                                       ": unreadable, short, malformed or not the " + GetParticleName(itype) +
                                       " table of the energy and zenith grids");
  }
  if (!done) {
    utl::PrintLibraryOutput("%s\n", kSevereProblem);
    utl::EndProcess(1, kSevereProblem);
  }
  // Needs the entry counts of both records of each pair, and must precede SetUpSampleNodes, whose
  // nodes carry a decay probability.
  if (itype == kMuon)
    SetDecayProb();
}

void
TankResponse::SetDecayProb()
{
  for (std::size_t k = 0; k + 1 < fMuonCDFs.size(); k += 2) {
    const double n1 = fMuonCDFs[k].nentries;
    const double n2 = fMuonCDFs[k + 1].nentries;
    double prob = 0;
    double dprob = 0;
    // Entry counts of 30 and 10 give a decay probability of 0.25. The test keeps an empty pair
    // from dividing 0 by 0.
    if (n1 + n2 > 0) {
      prob = n2 / (n1 + n2);
      dprob = ErrorRatio(n2, n1 + n2);
    }
    fMuonCDFs[k].probDecay = fMuonCDFs[k + 1].probDecay = prob;
    fMuonCDFs[k].dprobDecay = fMuonCDFs[k + 1].dprobDecay = dprob;
  }
}

PeCDF
TankResponse::GetCDF(const int itype, const int ibin, const bool combineMuon) const
{
  const std::vector<PeCDF>& table = *GetGrid(itype, "GetCDF").fTable;
  // A negative index turns into a huge unsigned one, so at() throws for it too.
  PeCDF copy = table.at(static_cast<std::size_t>(ibin));
  // Counts, mean, rms and cut probability are merged; the median and the CDF points stay those of
  // record ibin. An odd ibin would join records of two different nodes.
  if (itype == kMuon && combineMuon) {
    const PeCDF& other = table.at(static_cast<std::size_t>(ibin) + 1);
    const double n1 = copy.nentries;
    const double n2 = other.nentries;
    const double m1 = copy.mean;
    const double m2 = other.mean;
    // Sum of squares from mean and rms; one entry has rms 0 and sum m².
    const auto sumOfSquares = [](const double m, const double r, const double n) {
      // Undoes the (n - 1) / n factor that the stored rms² carries. Entries 2 and 4 have mean 3
      // and rms² 0.5, which gives (9 + 0.5 * 2 / 1) * 2 = 20 = 4 + 16.
      if (n > 1)
        return (m * m + r * r * n / (n - 1)) * n;
      return n == 1 ? m * m : 0.0;
    };
    const double s1 = sumOfSquares(m1, copy.rms, n1);
    const double s2 = sumOfSquares(m2, other.rms, n2);
    const double total = n1 + n2;
    copy.nentries = static_cast<int>(total);
    copy.nentriesCut = copy.nentriesCut + other.nentriesCut;
    // A pair without entries has no statistics: NaN throughout.
    copy.mean = (m1 * n1 + m2 * n2) / total;
    // Applies the same (n - 1) / n factor to the pair's variance, so the merged rms follows the
    // convention that sumOfSquares assumes.
    copy.rms = std::sqrt(((s1 + s2) / total - copy.mean * copy.mean) * (total - 1) / total);
    copy.probCut = static_cast<double>(copy.nentriesCut) / copy.nentries;
    copy.dprobCut = ErrorRatio(copy.nentriesCut, copy.nentries);
  }
  utl::PrintLibraryOutput("%s (%d) log(ke)=%4.2lf  theta=%.0lf  mean=%e rms=%e  nentries=%d  pcut=%e ",
                          GetParticleName(copy.itype), copy.itype, copy.lke, copy.theta_deg, copy.mean, copy.rms,
                          copy.nentries, copy.probCut);
  if (itype == kMuon)
    utl::PrintLibraryOutput(" pdecay=%e \n", copy.probDecay);
  else
    utl::PrintLibraryOutput("\n");
  return copy;
}

bool
TankResponse::FindGrid(const int itype, Grid& grid) const
{
  switch (itype) {
    case kMuon:
      // The values are matched to Grid's fields by position, so their order must follow its
      // declaration. The last two point at members of this object and must not outlive it.
      grid = {Theta_Muon, GridLookup::kThetaMuonRad.data(), nTo_Muon, lKE_Muon, nKE_Muon, &fMuonCDFs, &fMuonNodes};
      return true;
    case kElectron:
      grid = {Theta_Electron, GridLookup::kThetaElectronRad.data(),
              nTo_Electron,   lKE_Electron,
              nKE_Electron,   &fElectronCDFs,
              &fElectronNodes};
      return true;
    case kGamma:
      grid = {Theta_Gamma, GridLookup::kThetaGammaRad.data(), nTo_Gamma, lKE_Gamma, nKE_Gamma, &fGammaCDFs,
              &fGammaNodes};
      return true;
    default:
      return false;
  }
}

TankResponse::Grid
TankResponse::GetGrid(const int itype, const char* caller) const
{
  Grid grid{};
  if (!FindGrid(itype, grid)) {
    std::ostringstream message;
    message << "Unknown particle type (" << itype << ") in " << caller << " at " << __FILE__ << ":" << __LINE__;
    throw std::logic_error(message.str());
  }
  return grid;
}

const std::vector<PeCDF>&
TankResponse::GetTable(const int itype) const
{
  // The Grid is a temporary, but fTable points at the member vector, so the returned reference
  // does not dangle.
  return *GetGrid(itype, "GetTable").fTable;
}

// These names also form the table file names in CDFFileName, so changing one changes which file is
// read and written.
const char*
TankResponse::GetParticleName(const int itype) const
{
  switch (itype) {
    case kMuon:
      return muonName;
    case kElectron:
      return electronName;
    case kGamma:
      return gammaName;
    default:
      return unknownParticleName;
  }
}

double
TankResponse::ErrorRatio(const double n1, const double n2) const
{
  // Error propagation for two independent Poisson counts. Multiplying n1 into the root gives 0 for
  // n1 = 0 instead of dividing by it, while n2 = 0 gives NaN for n1 = 0. Counts of 10 and 40 give
  // sqrt(2.5 + 10) / 40, about 0.088.
  return std::sqrt(n1 * n1 / n2 + n1) / n2;
}

}  // namespace TabulatedTankSimulatorNS
