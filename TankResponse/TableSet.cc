// Build mode's table set: the three table files are written into a fresh
// folder beside cdffiles-2010 and exchanged with it once all are written and
// the caller's check agrees, so that a failure or a kill at any moment leaves
// the complete old set or the complete new one (TankResponse.h, the
// constructor).

#include <TankResponse/TankResponse.h>

#include <utl/AtomicFile.h>
#include <utl/LibraryOutput.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace TabulatedTankSimulatorNS {

namespace {

// The table folder without its trailing slash, as a path to replace.
std::string
TableFolder(const std::string& dataDir)
{
  return dataDir + dirCDF;
}

}  // namespace

void
TankResponse::StageTables()
{
  fWritingSet = true;
  // Only an existing table folder is written into, as without the set.
  struct stat status;
  if (::stat(TableFolder(fDataDir).c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return;
  try {
    fStagingDir = utl::MakeFolderBeside(TableFolder(fDataDir));
  } catch (const std::system_error&) {
    fStagingDir.clear();  // the writing then fails as for an unwritable table
  }
}

void
TankResponse::DiscardStagedTables()
{
  if (!fStagingDir.empty())
    utl::RemoveFolder(fStagingDir);
  fStagingDir.clear();
  fWritingSet = false;
}

void
TankResponse::ReplaceTables(const TablesCheck& mayReplace)
{
  bool replace = true;
  try {
    replace = !mayReplace || mayReplace(*this);
  } catch (...) {
    DiscardStagedTables();
    throw;
  }
  if (!replace) {
    DiscardStagedTables();
    return;
  }
  try {
    utl::ReplaceFolder(fStagingDir, TableFolder(fDataDir));
  } catch (const std::system_error&) {
    DiscardStagedTables();
    utl::PrintLibraryOutput("Error writing %s file \n", TableFolder(fDataDir).c_str());
    utl::PrintLibraryOutput("%s\n", kSevereProblem);
    utl::EndProcess(1, kSevereProblem);
  }
  fStagingDir.clear();
  fWritingSet = false;
}

}  // namespace TabulatedTankSimulatorNS
