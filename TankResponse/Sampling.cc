// The sampler of the tabulated tank simulator. TankResponse::GetPe draws a
// particle's photoelectrons in steps: the grid cell around the particle and
// its four corner records, a muon's decay branch, the region below 10
// photoelectrons, each corner's signal at the fraction, and the
// interpolation across the cell with its rounding. Also what sampling reads
// of each record (SetUpSampleNodes), one record's signal (GetSignalBin) and
// Michel electrons (GetPeDecay).

#include <TankResponse/FastMath.h>
#include <TankResponse/GridLookup.h>
#include <TankResponse/Sampling.h>
#include <TankResponse/TankResponse.h>

#include <utl/LibraryOutput.h>
#include <utl/Units.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace TabulatedTankSimulatorNS {

using Sampling::CDFPoint;
using Sampling::Pair;

namespace {

// High fractions in non-decreasing order (NaN breaks the order).
bool
HasSortedHighPart(const PeCDF& pCDF)
{
  for (std::size_t i = kNLowPoints; i + 1 < pCDF.cdf.size(); ++i)
    if (!(pCDF.cdf[i].second <= pCDF.cdf[i + 1].second))
      return false;
  return true;
}

}  // namespace

// The four corner records around one GetPe request (lower and upper energy
// at the lower zenith, then at the upper zenith) and the interpolation
// across them: along the energy, two corners at a time in the lanes of a
// Pair (lane 0 the lower zenith), then along the zenith or its track
// variable. GetPe runs the steps one after the other.
class TankResponse::CellSampler {
 public:
  // The cell of (lke, theta) as GetBin finds it (setting `outsideRange`
  // likewise; the nearest node is not needed here). Throws
  // std::out_of_range where the table is too short for the cell's records.
  CellSampler(const Grid& grid, const int itype, const double lke, const double theta, bool& outsideRange) :
    fItype(itype), fLke(lke), fTheta(theta), fT0(GridLookup::TrackVariable(theta))
  {
    const GridLookup::GridCells& cells = GridLookup::CellsOf();
    const int ix = cells.fZenith[itype].Cell(theta, outsideRange);
    const int iy = cells.fEnergy[itype].Cell(lke, outsideRange);
    int corner[4];
    GridLookup::FillCorners(grid.fNx, ix, iy, itype == kMuon ? 2 : 1, corner);
    // The highest index read, a muon's decay twin of the last corner, checked
    // once as the element access would.
    const std::vector<PeCDF>& table = *grid.fTable;
    const std::size_t highest = static_cast<std::size_t>(corner[3]) + (itype == kMuon ? 1 : 0);
    if (highest >= table.size())
      table.at(highest);
    const SampleNode* const nodes = grid.fNodes->data();
    for (int k = 0; k < 4; ++k)
      fNode[k] = &nodes[corner[k]];
    fThetaNodes[0] = fNode[0]->fTheta;
    fThetaNodes[1] = fNode[2]->fTheta;
    const double* const tracks = GridLookup::TracksOf(itype);
    fT[0] = tracks[ix];
    fT[1] = tracks[ix + 1];
    fFromLow = lke - fNode[0]->fLke;
    fEnergyStep = fNode[1]->fLke - fNode[0]->fLke;
  }

  // Entries at every corner (for a muon, in either branch).
  bool HasEntries() const
  {
    for (const SampleNode* node : fNode)
      if (node->fEntries <= 0)
        return false;
    return true;
  }

  // A record left without its low points (a Geant4 file cut short, a table
  // edited by hand) cannot be sampled.
  bool HasLowPoints() const
  {
    for (const SampleNode* node : fNode)
      if (node->fSize < static_cast<std::size_t>(kNLowPoints))
        return false;
    return true;
  }

  // What GetPe answers for a cell it cannot sample: a warning and 0.
  double WarnEmpty() const
  {
    utl::PrintLibraryOutput(
        "Warning: one of the bins needed to interpolate have no entries, in both branches, Particle : %d  theta %5.2lf "
        "log(ke) %5.2lf \n",
        fItype, fTheta * 180 / utl::kPi, fLke);
    return 0.0;
  }

  // A muon's decay probability at the point; with `f` a sample's fraction,
  // the branch it falls in: the decay records for f below the probability
  // (setting `decayFlag`), and the fraction within that branch in `g`.
  double DecayBranch(const bool meanRequest, const double f, double& g, bool& decayFlag)
  {
    const double pDecay = AcrossTracks(AlongEnergy(&SampleNode::fProbDecay));
    if (meanRequest)
      return pDecay;
    if (pDecay > f) {
      decayFlag = true;
      g = f / pDecay;
      for (const SampleNode*& node : fNode)
        ++node;  // the decay twin follows its record
    } else {
      g = (f - pDecay) / (1 - pDecay);
    }
    return pDecay;
  }

  // True, with the count 0 to 9 in `count`, where fraction `g` falls below
  // 10 photoelectrons; otherwise `g` becomes the fraction within the high
  // part.
  bool BelowTen(double& g, double& count) const
  {
    // Corners without entries below 10 photoelectrons (most of the muons')
    // interpolate to a zero, which then leaves g as it is: both skipped.
    const bool noCut =
        fNode[0]->fProbCut == 0 && fNode[1]->fProbCut == 0 && fNode[2]->fProbCut == 0 && fNode[3]->fProbCut == 0;
    const double pCut = noCut ? 0 : AcrossZeniths(AlongEnergy(&SampleNode::fProbCut));
    if (pCut > g) {
      count = LowCount(g / pCut);
      return true;
    }
    if (!noCut)
      g = (g - pCut) / (1 - pCut);
    return false;
  }

  // Each corner's signal at fraction `g` of its high part (or its mean for a
  // mean request, 10 without high points).
  void SignalsAt(const double g, double (&s)[4]) const
  {
    Sampling::Segment segment[4];
    bool found[4];
    for (int k = 0; k < 4; ++k)
      found[k] = Sampling::FindSegment(g, fNode[k]->fCdf, fNode[k]->fSize, fNode[k]->fSorted, fNode[k]->fMean,
                                       segment[k], s[k]);
    if (found[0] && found[1] && found[2] && found[3]) {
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
        if (found[k])
          s[k] = Sampling::Line(segment[k].fX, segment[k].fY, g);
    }
  }

  // The corners' signals `s` interpolated across the cell: a whole number,
  // or for a mean request the mean with a muon's decay share `pDecay` at the
  // Michel electron's 0.134 VEM.
  double Signal(const double (&s)[4], const bool meanRequest, const double pDecay) const
  {
    // Signals grow about as a power of the energy: log-linear where possible.
    const bool logLower = s[0] > 0 && s[1] > 0;
    const bool logUpper = s[2] > 0 && s[3] > 0;
    double sample = 0;
    if (!meanRequest && logLower && logUpper && Sampling::FastRoundedSample(s, fFromLow, fEnergyStep, fT, fT0, sample))
      return sample;
    const Pair along = AlongEnergy(Pair{logLower ? std::log10(s[0]) : s[0], logUpper ? std::log10(s[2]) : s[2]},
                                   Pair{logLower ? std::log10(s[1]) : s[1], logUpper ? std::log10(s[3]) : s[3]});
    const Pair alongZenith = {logLower ? std::pow(10.0, along[0]) : along[0],
                              logUpper ? std::pow(10.0, along[1]) : along[1]};
    const double signal = AcrossTracks(alongZenith);
    if (meanRequest)
      return (1 - pDecay) * signal + pDecay * 0.134 / VEMperPE;
    return FastMath::RoundHalfAway(signal);
  }

 private:
  // The Line along the energy, for both zeniths at once.
  Pair AlongEnergy(const Pair atLowEnergy, const Pair atHighEnergy) const
  {
    return atLowEnergy + fFromLow * (atHighEnergy - atLowEnergy) / fEnergyStep;
  }

  // The same for a field of the corner records.
  Pair AlongEnergy(const double SampleNode::*field) const
  {
    return AlongEnergy(Pair{fNode[0]->*field, fNode[2]->*field}, Pair{fNode[1]->*field, fNode[3]->*field});
  }

  // The Line between the two zeniths, along the track variable or the angle.
  double AcrossTracks(const Pair atZeniths) const { return Sampling::PairLine(fT, atZeniths, fT0); }
  double AcrossZeniths(const Pair atZeniths) const { return Sampling::PairLine(fThetaNodes, atZeniths, fTheta); }

  // The first count whose cumulative low fraction, interpolated across the
  // cell, exceeds `u`; 0 when none does. Two counts at a time, lane 0 the
  // lower count.
  double LowCount(const double u) const
  {
    const double fromLowZenith = fTheta - fThetaNodes[0];
    const double zenithStep = fThetaNodes[1] - fThetaNodes[0];
    static_assert(kNLowPoints % 2 == 0, "the low points are taken in pairs");
    for (int count = 0; count < kNLowPoints; count += 2) {
      const auto low = [&](const int k) {
        return Pair{fNode[k]->fCdf[count].second, fNode[k]->fCdf[count + 1].second};
      };
      const Pair atLowZenith = AlongEnergy(low(0), low(1));
      const Pair atHighZenith = AlongEnergy(low(2), low(3));
      const Pair below = atLowZenith + fromLowZenith * (atHighZenith - atLowZenith) / zenithStep;
      if (below[0] > u)
        return count;
      if (below[1] > u)
        return count + 1;
    }
    return 0;
  }

  int fItype;
  double fLke;    // log10(ke / GeV)
  double fTheta;  // zenith [rad]
  double fT0;     // its track variable
  const SampleNode* fNode[4];
  double fThetaNodes[2];  // the cell's zenith nodes [rad]
  double fT[2];           // their track variables
  double fFromLow;        // lke above the lower energy node
  double fEnergyStep;     // between the energy nodes
};

// Flattened: the steps and the searches they call are inlined into it, as in
// one function, so that the cell's fields stay in registers (most are past
// the inliner's own size limits).
[[gnu::flatten]] double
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
  if (grid.fTable->size() < static_cast<std::size_t>(grid.fNx * grid.fNy)) {
    utl::PrintLibraryOutput("Warning: there are no enough CDFs for this particle specie %zu , %u %u || TERMINATE \n",
                            grid.fTable->size(), static_cast<unsigned>(grid.fNx), static_cast<unsigned>(grid.fNy));
    return 0;
  }
  if (!(ke > 0) || !std::isfinite(ke) || !std::isfinite(theta)) {
    outsideRange = true;
    return 0;
  }
  outsideRange = false;
  CellSampler cell(grid, itype, std::log10(ke), theta, outsideRange);
  if (!cell.HasEntries())
    return cell.WarnEmpty();
  double g = f;
  const double pDecay = itype == kMuon ? cell.DecayBranch(meanRequest, f, g, decayFlag) : 0;
  if (!cell.HasLowPoints()) {
    decayFlag = false;
    return cell.WarnEmpty();
  }
  double count = 0;
  if (!meanRequest && cell.BelowTen(g, count))
    return count;
  double signals[4];
  cell.SignalsAt(g, signals);
  return cell.Signal(signals, meanRequest, pDecay);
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

double
TankResponse::Interpolate(const double* x, const double* y, const double x0) const
{
  return Sampling::Line(x, y, x0);
}

double
TankResponse::GetSignalBin(const double f, const PeCDF& fPeCDF) const
{
  return SignalAtFraction(f, fPeCDF, false);
}

double
TankResponse::SignalAtFraction(const double f, const PeCDF& pCDF, const bool sorted) const
{
  Sampling::Segment segment;
  double value = 0;
  return Sampling::FindSegment(f, pCDF.cdf.data(), pCDF.cdf.size(), sorted, pCDF.mean, segment, value)
             ? Sampling::Line(segment.fX, segment.fY, f)
             : value;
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
