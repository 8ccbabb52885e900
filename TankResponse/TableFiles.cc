// The table files of the tabulated tank simulator: a particle's records
// written as text through a synced temporary file (TankResponse::
// WriteCDFFile) and read back into their slots with every check
// (TankResponse::ReadCDFFile). How build mode replaces the three files as
// one set is in TableSet.cc.

#include <TankResponse/InputFile.h>
#include <TankResponse/TankResponse.h>

#include <utl/AtomicFile.h>
#include <utl/LibraryOutput.h>
#include <utl/Units.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace TabulatedTankSimulatorNS {

namespace {

bool
IsProbability(const double value)
{
  return value >= 0 && value <= 1;
}

}  // namespace

std::string
TankResponse::CDFFileName(const int itype) const
{
  return fDataDir + dirCDF + "/" + GetParticleName(itype) + ".dat";
}

bool
TankResponse::WriteCDFFile(const std::vector<PeCDF>* fCDFs) const
{
  if (!fCDFs || fCDFs->empty())
    return false;
  const std::string path = CDFFileName(fCDFs->front().itype);
  utl::PrintLibraryOutput("Writing %s CDFFileName \n", path.c_str());
  // A table file that could not be opened for writing (a directory, no
  // permission) is reported as such, though the file is replaced, not
  // opened: the new table is written beside it and renamed at the end, so
  // that a failed write keeps the old table.
  const int existing = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (existing >= 0)
    ::close(existing);
  const bool placeUsable = existing >= 0 || errno == ENOENT;
  // What an earlier writer that renamed nothing left behind.
  std::remove((path + ".tmp").c_str());
  std::unique_ptr<utl::AtomicFile> out;
  if (placeUsable && (!fWritingSet || !fStagingDir.empty())) {
    try {
      out = std::make_unique<utl::AtomicFile>(
          fWritingSet ? fStagingDir + "/" + GetParticleName(fCDFs->front().itype) + ".dat" : path);
    } catch (const std::system_error&) {
      out.reset();
    }
  }
  if (!out) {
    utl::PrintLibraryOutput("Could not open %s file \n", path.c_str());
    return false;
  }
  std::FILE* const file = out->GetStream();
  for (const PeCDF& record : *fCDFs) {
    std::fprintf(file, "%d %d %e %4.2lf %e %e %e %d %d %e %d %zu \n ", record.itype, record.decayFlag, record.lke,
                 record.theta_deg, record.mean, record.rms, record.median, record.nentries, record.nentriesCut,
                 record.probCut, kNLowPoints, record.cdf.size());
    for (const auto& [npe, probability] : record.cdf)
      std::fprintf(file, " %d  %e \n ", npe, probability);
  }
  try {
    out->Commit();
  } catch (const std::system_error&) {
    utl::PrintLibraryOutput("Error writing %s file \n", path.c_str());
    return false;
  }
  return true;
}

bool
TankResponse::ReadCDFFile(std::vector<PeCDF>* fCDFs, const int size) const
{
  if (!fCDFs || fCDFs->empty())
    return false;
  const int itype = fCDFs->front().itype;
  const std::string path = CDFFileName(itype);
  const InputFile file = OpenInputFile(path);
  if (!file) {
    utl::PrintLibraryOutput("Could not open %s file \n", path.c_str());
    return false;
  }
  utl::PrintLibraryOutput("Reading %s file \n", path.c_str());

  std::vector<bool> filled(fCDFs->size(), false);
  int read = 0;
  while (!std::feof(file.get()) && read < size) {
    int recordType = 0, decay = 0, nentries = 0, nentriesCut = 0, ncut = 0;
    unsigned nbins = 0;
    double lke = 0, toDeg = 0, mean = 0, rms = 0, median = 0, probCut = 0;
    if (std::fscanf(file.get(), "%d %d %lf %lf %lf %lf %lf %d %d %lf  %d %u ", &recordType, &decay, &lke, &toDeg, &mean,
                    &rms, &median, &nentries, &nentriesCut, &probCut, &ncut, &nbins) < 12)
      return false;
    // A record of another particle fits no slot of this table (checked
    // first, so that an unknown code is a bad file rather than a throw).
    if (recordType != itype)
      return false;
    int corners[4];
    bool outside = false;
    int slot = GetBin(lke, toDeg * utl::kPi / 180, recordType, corners, outside);
    if (decay != 0)
      slot += 1;
    if (slot < 0 || slot >= static_cast<int>(fCDFs->size()))
      return false;
    PeCDF& record = (*fCDFs)[slot];
    // A slot met twice would leave another slot unfilled.
    if (record.itype != recordType || record.lke != lke || record.theta_deg != toDeg || ncut != kNLowPoints ||
        filled[slot])
      return false;
    // Numbers that would come back as NaN answers or wrong counts.
    if (!std::isfinite(mean) || !std::isfinite(rms) || !std::isfinite(median) || !IsProbability(probCut) ||
        nentriesCut < 0 || nentriesCut > nentries)
      return false;
    record.mean = mean;
    record.rms = rms;
    record.median = median;
    record.nentries = nentries;
    record.nentriesCut = nentriesCut;
    record.probCut = probCut;
    record.dprobCut = ErrorRatio(nentriesCut, nentries);
    for (unsigned k = 0; k < nbins; ++k) {
      int npe = 0;
      double probability = 0;
      if (std::fscanf(file.get(), " %d %lf ", &npe, &probability) < 2 || !IsProbability(probability))
        return false;
      record.cdf.emplace_back(npe, probability);
    }
    if (record.cdf.size() != nbins)
      return false;
    filled[slot] = true;
    ++read;
  }
  if (read != size)
    return false;
  // Muon pairs are combined (GetCDF, decay probabilities) as int counts.
  if (itype == kMuon)
    for (int k = 0; k + 1 < size; k += 2)
      if ((*fCDFs)[k].nentries > INT_MAX - (*fCDFs)[k + 1].nentries)
        return false;
  return true;
}

}  // namespace TabulatedTankSimulatorNS
