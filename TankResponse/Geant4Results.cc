// The Geant4-result reader of the tabulated tank simulator: a node's result
// file gathered into histograms (TankResponse::ReadG4File) and a histogram
// turned into a finished record (TankResponse::SetUpCDFs).

#include <TankResponse/InputFile.h>
#include <TankResponse/TankResponse.h>
#include <utl/LibraryOutput.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace TabulatedTankSimulatorNS {

namespace {

std::string
FormatDouble(const char* format, const double value)
{
  const int length = std::snprintf(nullptr, 0, format, value);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, value);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

bool
IsIntCount(const double value)
{
  return value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX);
}

}  // namespace

std::string
TankResponse::G4FileName(const PeCDF& pCDF) const
{
  return fDataDir + dirG4 + "/" + GetParticleName(pCDF.itype) + "/ke" + FormatDouble("%4.2lf", pCDF.lke) + "_to" +
         std::to_string(static_cast<int>(pCDF.theta_deg)) + ".dat";
}

bool
TankResponse::ReadG4File(PeCDF& pCDF, PeCDF& pCDF_dec) const
{
  const std::string path = G4FileName(pCDF);
  const InputFile file = OpenInputFile(path);
  if (!file) {
    utl::PrintLibraryOutput("Could not open %s file \n", path.c_str());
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
      utl::PrintLibraryOutput("Error reading %s file \n", path.c_str());
      pCDF.prob.clear();
      pCDF_dec.prob.clear();
      return false;
    }
    if (pCDF.itype != kMuon)
      decayFlag = 0;
    // Written as "not within" so that a NaN angle or energy is skipped too.
    if (!(std::fabs(to - pCDF.theta_deg) <= 0.1) || !(std::fabs(std::log10(keo) - pCDF.lke) <= 0.01)) {
      utl::PrintLibraryOutput("Reading wrong file \n");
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

}  // namespace TabulatedTankSimulatorNS
