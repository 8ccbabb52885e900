#include <TankResponse/FastMath.h>
#include <TankResponse/TankResponse.h>

#include <utl/AtomicFile.h>
#include <utl/NoDataForModelException.h>
#include <utl/RegularFile.h>
#include <utl/Units.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace TabulatedTankSimulatorNS {

namespace {

constexpr double kNoNode = 1e10;

template <std::size_t N>
constexpr std::array<double, N>
ToRadians(const double (&degrees)[N])
{
  std::array<double, N> radians{};
  for (std::size_t i = 0; i < N; ++i)
    radians[i] = degrees[i] * utl::kPi / 180;
  return radians;
}

constexpr std::array<double, nTo_Muon> kThetaMuonRad = ToRadians(Theta_Muon);
constexpr std::array<double, nTo_Electron> kThetaElectronRad = ToRadians(Theta_Electron);
constexpr std::array<double, nTo_Gamma> kThetaGammaRad = ToRadians(Theta_Gamma);

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string
FormatDouble(const char* format, const double value)
{
  const int length = std::snprintf(nullptr, 0, format, value);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

// Number of nodes at or below x: for sorted nodes the index of the first
// node above x. Counting without branches beats a search on a few dozen
// nodes, whose branches a random point would mispredict.
int
NodesNotAbove(const double* nodes, const int n, const double x)
{
  int count = 0;
  for (int k = 0; k < n; ++k)
    count += nodes[k] <= x;
  return count;
}

// Cell of a sorted axis: the k with nodes[k] <= x < nodes[k+1]; the edge cell
// outside.
int
CellOf(const double* nodes, const int n, const double x, bool& outside)
{
  if (x < nodes[0]) {
    outside = true;
    return 0;
  }
  if (x >= nodes[n - 1]) {
    outside = true;
    return n - 2;
  }
  if (std::isnan(x)) {
    outside = true;
    return 0;
  }
  return NodesNotAbove(nodes, n, x) - 1;
}

// The cell of a sorted axis as CellOf finds it, through equal buckets over
// the axis, each narrower than any cell: a bucket holds the cell of its
// lower edge, and a step along the nodes settles where x lies exactly.
class AxisCells {
 public:
  AxisCells(const double* nodes, const int n) : fNodes(nodes), fN(n), fScale(kBuckets / (nodes[n - 1] - nodes[0]))
  {
    bool outside = false;
    for (int b = 0; b < kBuckets; ++b)
      fFirst[static_cast<std::size_t>(b)] =
          static_cast<unsigned char>(CellOf(nodes, n, nodes[0] + b / fScale, outside));
  }

  int Cell(const double x, bool& outside) const
  {
    if (!(x >= fNodes[0] && x < fNodes[fN - 1]))
      return CellOf(fNodes, fN, x, outside);
    const int bucket = std::min(kBuckets - 1, static_cast<int>((x - fNodes[0]) * fScale));
    int cell = fFirst[static_cast<std::size_t>(bucket)];
    while (fNodes[cell + 1] <= x)
      ++cell;
    while (fNodes[cell] > x)
      --cell;
    return cell;
  }

 private:
  static constexpr int kBuckets = 256;
  const double* fNodes;
  int fN;
  double fScale;
  std::array<unsigned char, kBuckets> fFirst{};
};

// The zenith and energy axes of the three particles.
struct GridCells {
  AxisCells fZenith[3];
  AxisCells fEnergy[3];
};

const GridCells&
CellsOf()
{
  static const GridCells cells = {
      {{kThetaMuonRad.data(), nTo_Muon}, {kThetaElectronRad.data(), nTo_Electron}, {kThetaGammaRad.data(), nTo_Gamma}},
      {{lKE_Muon, nKE_Muon}, {lKE_Electron, nKE_Electron}, {lKE_Gamma, nKE_Gamma}}};
  return cells;
}

// Nearest node, the lower one on ties, -1 when none is closer than 1e10.
// The rounded distance |x - node| never increases towards x and never
// decreases away from it, so the nearest node is next to the cell of x;
// the walk to the left settles ties the way a scan from node 0 would.
int
NearestOf(const double* nodes, const int n, const double x)
{
  const int above = NodesNotAbove(nodes, n, x);
  const auto distance = [&](const int k) { return std::fabs(x - nodes[k]); };
  int best = (above == n || (above > 0 && distance(above - 1) <= distance(above))) ? above - 1 : above;
  while (best > 0 && distance(best - 1) == distance(best))
    --best;
  return distance(best) < kNoNode ? best : -1;
}

double
TrackVariable(const double theta)
{
  return 1 / (std::cos(theta) + 0.42 * std::sin(theta));
}

// The track variable at the zenith nodes, computed once (the same numbers
// as from a record's `theta`, which holds the same node in radians).
template <std::size_t N>
std::array<double, N>
NodeTracks(const std::array<double, N>& radians)
{
  std::array<double, N> tracks{};
  for (std::size_t i = 0; i < N; ++i)
    tracks[i] = TrackVariable(radians[i]);
  return tracks;
}

const double*
TracksOf(const int itype)
{
  static const std::array<double, nTo_Muon> muon = NodeTracks(kThetaMuonRad);
  static const std::array<double, nTo_Electron> electron = NodeTracks(kThetaElectronRad);
  static const std::array<double, nTo_Gamma> gamma = NodeTracks(kThetaGammaRad);
  return itype == kMuon ? muon.data() : (itype == kElectron ? electron.data() : gamma.data());
}

// Table indices of the four records around cell (ix, iy): lower and upper
// energy at the lower zenith, then at the upper zenith.
void
FillCorners(const int nx, const int ix, const int iy, const int factor, int* ibins)
{
  ibins[0] = factor * (iy * nx + ix);
  ibins[1] = factor * ((iy + 1) * nx + ix);
  ibins[2] = factor * (iy * nx + ix + 1);
  ibins[3] = factor * ((iy + 1) * nx + ix + 1);
}

// The straight line through (x[0], y[0]) and (x[1], y[1]) at x0.
inline double
Line(const double* x, const double* y, const double x0)
{
  return y[0] + (x0 - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
}

// The sample's whole number from the signals s of the four corners through
// the fast logarithms and powers, where that provably gives the library's
// result: the fast values stray from the exact ones by less than
// FastMath::kErrorBound, and the two interpolations and the roundings on the
// way, computed alike both ways, cannot widen that beyond a part in 10^10
// of the signals, scaled up where the interpolation weights (w) leave
// [0, 1]. If rounding gives the same whole number (with the same sign of
// zero) at both ends of a margin of 1e-9 of that, it is the exact path's
// number. False where the margin straddles a half (about once in 10^7
// samples), or where the signals are not positive normal numbers, or the
// power would leave its range: the exact path then answers.
bool
FastRoundedSample(const double (&s)[4], const double fromLow, const double energyStep, const double* T, const double t0,
                  double& sample)
{
  for (const double signal : s)
    if (!(signal >= std::numeric_limits<double>::min() && signal <= std::numeric_limits<double>::max()))
      return false;
  const FastMath::DecimalPowers& powers = FastMath::DecimalPowers::GetInstance();
  const double wEnergy = fromLow / energyStep;
  double atEnergy[2];
  for (int zenith = 0; zenith < 2; ++zenith) {
    const double low = powers.Log10(s[2 * zenith]);
    const double high = powers.Log10(s[2 * zenith + 1]);
    const double exponent = low + fromLow * (high - low) / energyStep;
    if (!(std::fabs(exponent) < 300))
      return false;
    atEnergy[zenith] = powers.Exp10(exponent);
  }
  static_assert(FastMath::kErrorBound <= 1e-12, "the margin assumes the fast functions' error");
  const double wZenith = (t0 - T[0]) / (T[1] - T[0]);
  const double signal = Line(T, atEnergy, t0);
  const double margin =
      1e-9 * (1 + std::fabs(wEnergy)) * (1 + std::fabs(wZenith)) * (atEnergy[0] + atEnergy[1]) + 1e-300;
  const double low = FastMath::RoundHalfAway(signal - margin);
  const double high = FastMath::RoundHalfAway(signal + margin);
  if (!(low == high) || std::signbit(low) != std::signbit(high))
    return false;
  sample = low;
  return true;
}

// Two values computed side by side in one SSE2 register; each lane rounds
// exactly as the same scalar operations would.
typedef double Pair __attribute__((vector_size(16)));

// Line through (x[0], y[0]) and (x[1], y[1]) with the y in a Pair.
inline double
PairLine(const double* x, const Pair y, const double x0)
{
  return y[0] + (x0 - x[0]) * (y[1] - y[0]) / (x[1] - x[0]);
}

using CDFPoint = std::pair<int, double>;

// First point whose fraction exceeds f, or `end`, for fractions that never
// decrease: bisection whose steps are conditional moves, not branches, since
// a random f would mispredict them.
const CDFPoint*
FirstAbove(const CDFPoint* first, const CDFPoint* end, const double f)
{
  std::size_t n = static_cast<std::size_t>(end - first);
  if (n == 0)
    return end;
  while (n > 1) {
    const std::size_t half = n / 2;
    first = !(first[half].second > f) ? first + half : first;
    n -= half;
  }
  return first + (!(first->second > f) ? 1 : 0);
}

// Below this many high points, which lie within a few cache lines, counting
// beats the guided search, whose steps branch.
constexpr std::size_t kSearchFrom = 32;

// The same, starting where the point would be if the fractions rose evenly
// from 0 to 1, as SetUpCDFs places them (one point per equal share of the
// entries): steps of 1, 2, 4, … from there bracket the point, usually
// within the cache line of the guess, and a bisection finishes inside the
// bracket. A bisection over the whole record would instead wait for one
// load after another from all over it.
const CDFPoint*
FirstAboveNear(const CDFPoint* first, const CDFPoint* end, const double f)
{
  const std::size_t n = static_cast<std::size_t>(end - first);
  if (n == 0)
    return end;
  const std::size_t guess = f > 0 ? (f < 1 ? std::min(n - 1, static_cast<std::size_t>(f * n)) : n - 1) : 0;
  // The point sought lies in [low, high].
  std::size_t low = 0;
  std::size_t high = n;
  if (first[guess].second > f) {
    high = guess;
    for (std::size_t step = 1;; step *= 2) {
      if (guess < step)
        break;
      const std::size_t probe = guess - step;
      if (!(first[probe].second > f)) {
        low = probe + 1;
        break;
      }
      high = probe;
    }
  } else {
    low = guess + 1;
    for (std::size_t step = 1;; step *= 2) {
      const std::size_t probe = guess + step;
      if (probe >= n)
        break;
      if (first[probe].second > f) {
        high = probe;
        break;
      }
      low = probe + 1;
    }
  }
  return FirstAbove(first + low, first + high, f);
}

// The points between which GetSignalBin interpolates a record's high part at
// fraction f: fractions fX, counts fY.
struct Segment {
  double fX[2];
  double fY[2];
};

// False, with the value to return, where no segment is interpolated: the
// mean for a mean request, 10 for a record without high points.
bool
FindSegment(const double f, const CDFPoint* const cdf, const std::size_t size, const bool sorted, const double mean,
            Segment& segment, double& value)
{
  if (f == kMeanRequest) {
    value = mean;
    return false;
  }
  if (size <= static_cast<std::size_t>(kNLowPoints)) {
    value = 10;
    return false;
  }
  const CDFPoint* const begin = cdf;
  const CDFPoint* const end = begin + size;
  const CDFPoint* found = nullptr;
  if (sorted && size - kNLowPoints >= kSearchFrom) {
    found = FirstAboveNear(begin + kNLowPoints, end, f);
  } else if (sorted) {
    // The first point above f follows those not above it, counted: the
    // loads do not wait for each other as a bisection's would, and no
    // branch depends on f.
    std::size_t notAbove = 0;
    for (const CDFPoint* point = begin + kNLowPoints; point != end; ++point)
      notAbove += !(point->second > f);
    found = begin + kNLowPoints + notAbove;
  } else {
    found = begin + kNLowPoints;
    while (found != end && !(found->second > f))
      ++found;
  }
  const std::size_t last = size - 1;
  // No point above f (a record cut short, or f on the last fraction): the
  // last segment is extrapolated as for a fraction just below it.
  std::size_t chosen = std::min(static_cast<std::size_t>(found - begin), last);
  if (chosen == static_cast<std::size_t>(kNLowPoints)) {
    // The high part starts just below 10 photoelectrons.
    segment = {{0, cdf[chosen].second}, {9, static_cast<double>(cdf[chosen].first)}};
    return true;
  }
  // The last segment is replaced by the extrapolation of the one before.
  if (chosen == last && size - kNLowPoints > 2)
    chosen = last - 1;
  segment = {{cdf[chosen - 1].second, cdf[chosen].second},
             {static_cast<double>(cdf[chosen - 1].first), static_cast<double>(cdf[chosen].first)}};
  return true;
}

bool
IsProbability(const double value)
{
  return value >= 0 && value <= 1;
}

bool
IsIntCount(const double value)
{
  return value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX);
}

// High fractions in non-decreasing order (NaN breaks the order).
bool
HasSortedHighPart(const PeCDF& pCDF)
{
  for (std::size_t i = kNLowPoints; i + 1 < pCDF.cdf.size(); ++i)
    if (!(pCDF.cdf[i].second <= pCDF.cdf[i + 1].second))
      return false;
  return true;
}

// The table folder without its trailing slash, as a path to replace.
std::string
TableFolder(const std::string& dataDir)
{
  return dataDir + dirCDF;
}

}  // namespace

TankResponse::TankResponse(const bool flag, std::string dir) :
  TankResponse(flag, std::move(dir), eExitOnFailure, TablesCheck())
{}

TankResponse::TankResponse(const bool flag, std::string dir, const TablesCheck& mayReplace) :
  TankResponse(flag, std::move(dir), eExitOnFailure, mayReplace)
{}

std::unique_ptr<TankResponse>
TankResponse::Load(std::string dir)
{
  return std::unique_ptr<TankResponse>(new TankResponse(false, std::move(dir), eThrowOnFailure, TablesCheck()));
}

TankResponse::TankResponse(const bool flag, std::string dir, const FailureMode onFailure,
                           const TablesCheck& mayReplace) :
  fDataDir(std::move(dir))
{
  if (!fDataDir.empty())
    fDataDir += "/";
  if (flag)
    StageTables();
  for (const int itype : {kMuon, kElectron, kGamma})
    BuildTable(flag, itype, onFailure);
  SetUpSampleNodes();
  if (flag)
    ReplaceTables(mayReplace);
}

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
    std::printf("Error writing %s file \n", TableFolder(fDataDir).c_str());
    std::puts("Severe problem initializing TankResponse | Failed reading/writing CDF Files  ");
    std::exit(1);
  }
  fStagingDir.clear();
  fWritingSet = false;
}

TankResponse::TankResponse(const TankResponse& other) :
  fElectronCDFs(other.fElectronCDFs),
  fGammaCDFs(other.fGammaCDFs),
  fMuonCDFs(other.fMuonCDFs),
  fDataDir(other.fDataDir),
  fWritingSet(other.fWritingSet),
  fStagingDir(other.fStagingDir)
{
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
TankResponse::BuildTable(const bool build, const int itype, const FailureMode onFailure)
{
  const Grid grid = GetGrid(itype, "TankResponse", __LINE__);
  std::vector<PeCDF>& table = itype == kMuon ? fMuonCDFs : (itype == kElectron ? fElectronCDFs : fGammaCDFs);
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
      if (build)
        ReadG4File(record, twin);
      table.push_back(std::move(record));
      if (itype == kMuon) {
        twin.decayFlag = 1;
        table.push_back(std::move(twin));
      }
    }
  }
  const bool done = build ? WriteCDFFile(&table) : ReadCDFFile(&table, records);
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
    std::puts("Severe problem initializing TankResponse | Failed reading/writing CDF Files  ");
    std::exit(1);
  }
  if (itype == kMuon)
    SetDecayProb();
}

void
TankResponse::SetUpSampleNodes()
{
  const std::pair<const std::vector<PeCDF>*, std::vector<SampleNode>*> tables[] = {
      {&fMuonCDFs, &fMuonNodes}, {&fElectronCDFs, &fElectronNodes}, {&fGammaCDFs, &fGammaNodes}};
  for (const auto& [table, nodes] : tables) {
    nodes->resize(table->size());
    for (std::size_t k = 0; k < table->size(); ++k) {
      const PeCDF& r = (*table)[k];
      const bool pairsDecays = table == &fMuonCDFs && k % 2 == 0 && k + 1 < table->size();
      (*nodes)[k] = {r.lke,
                     r.theta,
                     r.probDecay,
                     r.probCut,
                     r.mean,
                     r.cdf.data(),
                     r.cdf.size(),
                     pairsDecays ? r.nentries + (*table)[k + 1].nentries : r.nentries,
                     HasSortedHighPart(r)};
    }
  }
}

bool
TankResponse::FindGrid(const int itype, Grid& grid) const
{
  switch (itype) {
    case kMuon:
      grid = {Theta_Muon, kThetaMuonRad.data(), nTo_Muon, lKE_Muon, nKE_Muon, &fMuonCDFs, &fMuonNodes};
      return true;
    case kElectron:
      grid = {Theta_Electron, kThetaElectronRad.data(), nTo_Electron,   lKE_Electron,
              nKE_Electron,   &fElectronCDFs,           &fElectronNodes};
      return true;
    case kGamma:
      grid = {Theta_Gamma, kThetaGammaRad.data(), nTo_Gamma, lKE_Gamma, nKE_Gamma, &fGammaCDFs, &fGammaNodes};
      return true;
    default:
      return false;
  }
}

TankResponse::Grid
TankResponse::GetGrid(const int itype, const char* caller, const int line) const
{
  Grid grid{};
  if (!FindGrid(itype, grid)) {
    std::ostringstream message;
    message << "Unknown particle type (" << itype << ") in " << caller << " at " << __FILE__ << ":" << line;
    throw std::logic_error(message.str());
  }
  return grid;
}

const std::vector<PeCDF>&
TankResponse::GetTable(const int itype) const
{
  return *GetGrid(itype, "GetTable", __LINE__).fTable;
}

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
  return std::sqrt(n1 * n1 / n2 + n1) / n2;
}

std::string
TankResponse::G4FileName(const PeCDF& pCDF) const
{
  return fDataDir + dirG4 + "/" + GetParticleName(pCDF.itype) + "/ke" + FormatDouble("%4.2lf", pCDF.lke) + "_to" +
         std::to_string(static_cast<int>(pCDF.theta_deg)) + ".dat";
}

std::string
TankResponse::CDFFileName(const int itype) const
{
  return fDataDir + dirCDF + "/" + GetParticleName(itype) + ".dat";
}

int
TankResponse::GetBin(const double lke, const double to, const int itype, int* ibins, bool& flag) const
{
  const Grid grid = GetGrid(itype, "GetBin", __LINE__);
  const int nx = grid.fNx;
  flag = false;
  const int ix = CellsOf().fZenith[itype].Cell(to, flag);
  const int iy = CellsOf().fEnergy[itype].Cell(lke, flag);
  const int factor = itype == kMuon ? 2 : 1;
  FillCorners(nx, ix, iy, factor, ibins);
  // The nearest zenith node is chosen in degrees, the cell in radians.
  const int column = NearestOf(grid.fTheta, nx, to * 180 / utl::kPi);
  const int row = NearestOf(grid.fLke, grid.fNy, lke);
  if (column < 0 || row < 0)
    return -1;
  return factor * (row * nx + column);
}

bool
TankResponse::ReadG4File(PeCDF& pCDF, PeCDF& pCDF_dec) const
{
  const std::string path = G4FileName(pCDF);
  std::string reason;
  const File file(utl::OpenRegularFileStream(path, reason));
  if (!file) {
    std::printf("Could not open %s file \n", path.c_str());
    return false;
  }
  // Where each whole-number count sits in the histograms, so that a large
  // file costs no scan per entry.
  std::unordered_map<int, std::size_t> where[2];
  PeCDF* const records[2] = {&pCDF, &pCDF_dec};
  for (int r = 0; r < 2; ++r)
    for (std::size_t k = 0; k < records[r]->prob.size(); ++k)
      where[r].emplace(records[r]->prob[k].first, k);

  while (!std::feof(file.get())) {
    int partId = 0, decayFlag = 0, exoticFlag = 0;
    double to = 0, po = 0, keo = 0, petot = 0, pePulse = 0, track_sim = 0, track_pred = 0, x = 0, y = 0, z = 0;
    double peSlot[4] = {0, 0, 0, 0};
    const int converted = std::fscanf(file.get(), "%d %lf %lf %lf %lf %lf %lf %lf %lf %lf %d %d %lf %lf %lf %lf %lf ",
                                      &partId, &to, &po, &keo, &petot, &pePulse, &peSlot[0], &peSlot[1], &peSlot[2],
                                      &peSlot[3], &decayFlag, &exoticFlag, &track_sim, &track_pred, &x, &y, &z);
    // A photoelectron number that is no count cannot be a histogram key; a
    // zenith or energy that is not a number is no node's; a node's entries
    // (both records of a muon pair together) must stay countable.
    if (converted < 17 || !IsIntCount(petot) || petot < 0 || !std::isfinite(to) || !std::isfinite(keo) ||
        pCDF.nentries + pCDF_dec.nentries == INT_MAX) {
      std::printf("Error reading %s file \n", path.c_str());
      pCDF.prob.clear();
      pCDF_dec.prob.clear();
      return false;
    }
    if (pCDF.itype != kMuon)
      decayFlag = 0;
    // Written as "not within" so that a NaN angle or energy is skipped too.
    if (!(std::fabs(to - pCDF.theta_deg) <= 0.1) || !(std::fabs(std::log10(keo) - pCDF.lke) <= 0.01)) {
      std::puts("Reading wrong file ");
      continue;
    }
    const int r = decayFlag != 0 ? 1 : 0;
    PeCDF& target = *records[r];
    target.mean += petot;
    target.rms += petot * petot;
    target.nentries += 1;
    if (petot < 10)
      target.nentriesCut += 1;
    const int key = static_cast<int>(petot);
    if (static_cast<double>(key) == petot) {
      const auto known = where[r].find(key);
      if (known != where[r].end()) {
        target.prob[known->second].second += 1.0;
        continue;
      }
    }
    // The first entry of a key is the one a later equal count goes to.
    where[r].emplace(key, target.prob.size());
    target.prob.emplace_back(key, 1.0);
  }
  SetUpCDFs(pCDF);
  if (pCDF.itype == kMuon)
    SetUpCDFs(pCDF_dec);
  return true;
}

void
TankResponse::SetUpCDFs(PeCDF& pCDF) const
{
  std::sort(pCDF.prob.begin(), pCDF.prob.end(), peordering);
  const double n = pCDF.nentries;
  const double nc = pCDF.nentriesCut;
  if (n > 0) {
    pCDF.mean = pCDF.mean / n;
    // Equal counts whose squares round (fractions, or counts past 2^26)
    // leave a variance a rounding step below 0, whose root is NaN.
    pCDF.rms = std::sqrt(std::max(0.0, (pCDF.rms / n - pCDF.mean * pCDF.mean) * (n - 1) / n));
  } else {
    pCDF.mean = 0;
    pCDF.rms = 0;
  }
  pCDF.median = 0;
  if (n > 0) {
    pCDF.probCut = nc / n;
    pCDF.dprobCut = ErrorRatio(nc, n);
  }

  // Low points: the histogram is sorted, so one running sum serves all ten.
  const std::vector<std::pair<int, double>>& histogram = pCDF.prob;
  double below = 0;
  std::size_t next = 0;
  for (int count = 0; count < kNLowPoints; ++count) {
    while (next < histogram.size() && histogram[next].first <= count) {
      below += histogram[next].second;
      ++next;
    }
    pCDF.cdf.emplace_back(count, nc > 0 ? below / nc : 0.0);
  }

  // High points: about nbins of them, one whenever `step` entries gathered.
  const double m = n - nc;
  const int nbins = m / 10 > 300 ? 300 : static_cast<int>(m / 10);
  const int step = nbins > 0 ? static_cast<int>(m / nbins) : 0;
  double total = 0;
  double gathered = 0;
  for (std::size_t k = 0; k < histogram.size(); ++k) {
    const int key = histogram[k].first;
    if (key <= 9)
      continue;
    total += histogram[k].second;
    gathered += histogram[k].second;
    if (pCDF.median == 0 && (total + nc) / n > 0.5)
      pCDF.median = key;
    if (gathered >= step || k + 1 == histogram.size()) {
      pCDF.cdf.emplace_back(key, total / m);
      gathered = 0;
    }
  }
  pCDF.prob.clear();
}

bool
TankResponse::WriteCDFFile(const std::vector<PeCDF>* fCDFs) const
{
  if (!fCDFs || fCDFs->empty())
    return false;
  const std::string path = CDFFileName(fCDFs->front().itype);
  std::printf("Writing %s CDFFileName \n", path.c_str());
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
    std::printf("Could not open %s file \n", path.c_str());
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
    std::printf("Error writing %s file \n", path.c_str());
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
  std::string reason;
  const File file(utl::OpenRegularFileStream(path, reason));
  if (!file) {
    std::printf("Could not open %s file \n", path.c_str());
    return false;
  }
  std::printf("Reading %s file \n", path.c_str());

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

void
TankResponse::SetDecayProb()
{
  for (std::size_t k = 0; k + 1 < fMuonCDFs.size(); k += 2) {
    const double n1 = fMuonCDFs[k].nentries;
    const double n2 = fMuonCDFs[k + 1].nentries;
    double prob = 0;
    double dprob = 0;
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
  const std::vector<PeCDF>& table = *GetGrid(itype, "GetCDF", __LINE__).fTable;
  PeCDF copy = table.at(static_cast<std::size_t>(ibin));
  if (itype == kMuon && combineMuon) {
    const PeCDF& other = table.at(static_cast<std::size_t>(ibin) + 1);
    const double n1 = copy.nentries;
    const double n2 = other.nentries;
    const double m1 = copy.mean;
    const double m2 = other.mean;
    // Sum of squares from mean and rms; one entry has rms 0 and sum m².
    const auto sumOfSquares = [](const double m, const double r, const double n) {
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
    copy.rms = std::sqrt(((s1 + s2) / total - copy.mean * copy.mean) * (total - 1) / total);
    copy.probCut = static_cast<double>(copy.nentriesCut) / copy.nentries;
    copy.dprobCut = ErrorRatio(copy.nentriesCut, copy.nentries);
  }
  std::printf("%s (%d) log(ke)=%4.2lf  theta=%.0lf  mean=%e rms=%e  nentries=%d  pcut=%e ", GetParticleName(copy.itype),
              copy.itype, copy.lke, copy.theta_deg, copy.mean, copy.rms, copy.nentries, copy.probCut);
  if (itype == kMuon)
    std::printf(" pdecay=%e \n", copy.probDecay);
  else
    std::printf("\n");
  return copy;
}

double
TankResponse::Interpolate(const double* x, const double* y, const double x0) const
{
  return Line(x, y, x0);
}

double
TankResponse::GetSignalBin(const double f, const PeCDF& fPeCDF) const
{
  return SignalAtFraction(f, fPeCDF, false);
}

double
TankResponse::SignalAtFraction(const double f, const PeCDF& pCDF, const bool sorted) const
{
  Segment segment;
  double value = 0;
  return FindSegment(f, pCDF.cdf.data(), pCDF.cdf.size(), sorted, pCDF.mean, segment, value)
             ? Line(segment.fX, segment.fY, f)
             : value;
}

double
TankResponse::GetPe(const double ke, const double theta, const int itype, const double f, bool& decayFlag,
                    bool& outsideRange) const
{
  decayFlag = false;
  const bool meanRequest = f == kMeanRequest;
  if (!meanRequest && !(f > 0 && f < 1))
    return 0;
  Grid grid{};
  if (!FindGrid(itype, grid))
    return 0;
  const std::vector<PeCDF>& table = *grid.fTable;
  if (table.size() < static_cast<std::size_t>(grid.fNx * grid.fNy)) {
    std::printf("Warning: there are no enough CDFs for this particle specie %zu , %u %u || TERMINATE \n", table.size(),
                static_cast<unsigned>(grid.fNx), static_cast<unsigned>(grid.fNy));
    return 0;
  }
  if (!(ke > 0) || !std::isfinite(ke) || !std::isfinite(theta)) {
    outsideRange = true;
    return 0;
  }

  const double lke0 = std::log10(ke);
  const double t0 = TrackVariable(theta);
  // The cell as GetBin finds it; the nearest node is not needed here.
  outsideRange = false;
  const GridCells& cells = CellsOf();
  const int ix = cells.fZenith[itype].Cell(theta, outsideRange);
  const int iy = cells.fEnergy[itype].Cell(lke0, outsideRange);
  int corner[4];
  FillCorners(grid.fNx, ix, iy, itype == kMuon ? 2 : 1, corner);
  // The highest index read, a muon's decay twin of the last corner, checked
  // once as the element access would.
  const std::size_t highest = static_cast<std::size_t>(corner[3]) + (itype == kMuon ? 1 : 0);
  if (highest >= table.size())
    table.at(highest);

  const auto warnEmpty = [&]() {
    std::printf(
        "Warning: one of the bins needed to interpolate have no entries, in both branches, Particle : %d  theta %5.2lf "
        "log(ke) %5.2lf \n",
        itype, theta * 180 / utl::kPi, lke0);
    return 0.0;
  };
  const SampleNode* const nodes = grid.fNodes->data();
  for (const int k : corner)
    if (nodes[k].fEntries <= 0)
      return warnEmpty();

  const SampleNode* node[4];
  for (int k = 0; k < 4; ++k)
    node[k] = &nodes[corner[k]];
  const double L[2] = {node[0]->fLke, node[1]->fLke};
  const double Theta[2] = {node[0]->fTheta, node[2]->fTheta};
  const double* const tracks = TracksOf(itype);
  const double T[2] = {tracks[ix], tracks[ix + 1]};
  // The energy step of Line, for both zeniths at once: lane 0 along the
  // lower zenith's pair of energy nodes, lane 1 along the upper one's.
  const double fromLow = lke0 - L[0];
  const double energyStep = L[1] - L[0];
  const auto alongEnergy = [&](const Pair atLowEnergy, const Pair atHighEnergy) {
    return atLowEnergy + fromLow * (atHighEnergy - atLowEnergy) / energyStep;
  };

  double g = f;
  double pDecay = 0;
  if (itype == kMuon) {
    pDecay = PairLine(
        T, alongEnergy(Pair{node[0]->fProbDecay, node[2]->fProbDecay}, Pair{node[1]->fProbDecay, node[3]->fProbDecay}),
        t0);
    if (!meanRequest) {
      if (pDecay > f) {
        decayFlag = true;
        g = f / pDecay;
        for (int k = 0; k < 4; ++k)
          node[k] = &nodes[++corner[k]];
      } else {
        g = (f - pDecay) / (1 - pDecay);
      }
    }
  }
  // A record left without its low points (a Geant4 file cut short, a table
  // edited by hand) cannot be sampled: treated like an empty corner.
  for (const SampleNode* n : node)
    if (n->fSize < static_cast<std::size_t>(kNLowPoints)) {
      decayFlag = false;
      return warnEmpty();
    }
  const CDFPoint* cdf[4];
  for (int k = 0; k < 4; ++k)
    cdf[k] = node[k]->fCdf;

  if (!meanRequest) {
    // Corners without entries below 10 photoelectrons (most of the muons')
    // interpolate to a zero, which then leaves g as it is: both skipped.
    const bool noCut =
        node[0]->fProbCut == 0 && node[1]->fProbCut == 0 && node[2]->fProbCut == 0 && node[3]->fProbCut == 0;
    const double pCut = noCut ? 0
                              : PairLine(Theta,
                                         alongEnergy(Pair{node[0]->fProbCut, node[2]->fProbCut},
                                                     Pair{node[1]->fProbCut, node[3]->fProbCut}),
                                         theta);
    if (pCut > g) {
      const double u = g / pCut;
      // Two counts at a time, lane 0 the lower count.
      const double fromLowZenith = theta - Theta[0];
      const double zenithStep = Theta[1] - Theta[0];
      static_assert(kNLowPoints % 2 == 0, "the low points are taken in pairs");
      for (int count = 0; count < kNLowPoints; count += 2) {
        const auto low = [&](const int k) { return Pair{cdf[k][count].second, cdf[k][count + 1].second}; };
        const Pair atLowZenith = alongEnergy(low(0), low(1));
        const Pair atHighZenith = alongEnergy(low(2), low(3));
        const Pair below = atLowZenith + fromLowZenith * (atHighZenith - atLowZenith) / zenithStep;
        if (below[0] > u)
          return count;
        if (below[1] > u)
          return count + 1;
      }
      return 0;
    }
    if (!noCut)
      g = (g - pCut) / (1 - pCut);
  }

  double s[4];
  Segment segment[4];
  bool interpolated = true;
  for (int k = 0; k < 4; ++k)
    interpolated =
        FindSegment(g, cdf[k], node[k]->fSize, node[k]->fSorted, node[k]->fMean, segment[k], s[k]) && interpolated;
  if (interpolated) {
    // The four Lines two at a time.
    for (int k = 0; k < 4; k += 2) {
      const Pair x0 = {segment[k].fX[0], segment[k + 1].fX[0]};
      const Pair x1 = {segment[k].fX[1], segment[k + 1].fX[1]};
      const Pair y0 = {segment[k].fY[0], segment[k + 1].fY[0]};
      const Pair y1 = {segment[k].fY[1], segment[k + 1].fY[1]};
      const Pair line = y0 + (g - x0) * (y1 - y0) / (x1 - x0);
      s[k] = line[0];
      s[k + 1] = line[1];
    }
  } else {
    for (int k = 0; k < 4; ++k)
      if (FindSegment(g, cdf[k], node[k]->fSize, node[k]->fSorted, node[k]->fMean, segment[k], s[k]))
        s[k] = Line(segment[k].fX, segment[k].fY, g);
  }
  // Signals grow about as a power of the energy: log-linear where possible.
  const bool logLower = s[0] > 0 && s[1] > 0;
  const bool logUpper = s[2] > 0 && s[3] > 0;
  double sample = 0;
  if (!meanRequest && logLower && logUpper && FastRoundedSample(s, fromLow, energyStep, T, t0, sample))
    return sample;
  const Pair along = alongEnergy(Pair{logLower ? std::log10(s[0]) : s[0], logUpper ? std::log10(s[2]) : s[2]},
                                 Pair{logLower ? std::log10(s[1]) : s[1], logUpper ? std::log10(s[3]) : s[3]});
  const Pair alongZenith = {logLower ? std::pow(10.0, along[0]) : along[0],
                            logUpper ? std::pow(10.0, along[1]) : along[1]};
  const double signal = PairLine(T, alongZenith, t0);
  if (meanRequest)
    return (1 - pDecay) * signal + pDecay * 0.134 / VEMperPE;
  return FastMath::RoundHalfAway(signal);
}

double
TankResponse::GetPeDecay(double rnd, const double ptheta) const
{
  if (rnd == kMeanRequest)
    return kMichelMeanPe;
  if (rnd < 0 || rnd > 1)
    return 0;
  double c1 = 0;
  double c2 = 0;
  for (int i = 0; i < nMichel - 1; ++i) {
    c1 += Prob_Michel[i];
    c2 += Prob_Michel[i + 1];
    if (c1 < rnd && rnd < c2) {
      const double energy = MeV_Michel[i] + (rnd - c1) * (MeV_Michel[i + 1] - MeV_Michel[i]) / (c2 - c1);
      rnd = (rnd - c1) / (c2 - c1);
      bool decayed = false;
      bool outside = false;
      // Decay electrons are sampled with the photon tables.
      return GetPe(energy / 1000, ptheta, kGamma, rnd, decayed, outside);
    }
  }
  // On a boundary of the spectrum or in its last rounding step: no energy.
  return 0;
}

}  // namespace TabulatedTankSimulatorNS
