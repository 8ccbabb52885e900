// SPDX-License-Identifier: BSD-3-Clause
#include "OndrelInterFixture.h"

#include <RootIO/Hist1D.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ondrelfixture {

// The unequal lengths are deliberate: 2 muons stop before 1 muon does, so bins 6 to 11 of their
// trace must come from below, and only 8 muons fill a trace to its end.
int
NBins(const unsigned long nmu)
{
  switch (nmu) {
    case 1:
      return 12;
    case 2:
      return 6;
    case 8:
      return OndrelInterTankResponseNS::TankResponse::NBIN;
    default:
      return 14;
  }
}

// For 2 muons at node (3, 2), bin 6 holds 0.2 + 0.08 + 0.006 = 0.286. The negative bin is linear
// in the nodes as well, so the splines reproduce it too.
double
Content(const unsigned long nmu, const double ze, const double rr, const int b)
{
  const double plane = 0.02 * ze + 0.01 * rr;
  if (nmu == 5 && b == 3)
    return -(1 + plane);
  return 0.1 * double(nmu) + plane + 0.001 * b;
}

// Walks down from nmu to the first histogram long enough. For 2 muons and k = 10 the 6 bins do not
// reach, the 12 bins of one muon do, and the result is its bin 11. With no such histogram, or zero
// muons, the element is 0.
double
Trace(const unsigned long nmu, const double ze, const double rr, const int k)
{
  for (unsigned long n = nmu; n >= 1; --n)
    if (NBins(n) > k)
      return Content(n, ze, rr, k + 1);
  return 0;
}

double
Mean1(const double ze, const double rr)
{
  return 1 + 0.05 * ze + 0.1 * rr;
}

double
Rms1(const double ze, const double rr)
{
  return 0.3 + 0.01 * ze + 0.02 * rr;
}

// A row spans less than 0.003 while rows differ by 0.01 and sets by 0.5, so a wrong row, column or
// set cannot give the expected number.
double
Silent(const int set, const int p, const int k)
{
  return 0.5 * set + 0.01 * p + 0.0001 * (k + 1);
}

// With set 0 a signal of 2 gives 4 / (4 + 1) = 0.8. The power must stay finite: an overflow would
// make this inf/inf.
double
Trigger(const double signal, const int set)
{
  const double power = std::pow(signal, kTrigger[set][0]);
  return power / (power + kTrigger[set][1]);
}

double
Theta(const double ze)
{
  return (60 + 2 * ze) * utl::degree;
}

// Nodes are even in the logarithm: 0 is 100 m, 3.5 about 316 m, 7 is 1000 m.
double
Radius(const double rr)
{
  return std::pow(10., 2 + rr / 7);
}

namespace {

std::string
UniqueFolder()
{
  // Atomic, so data sets made in several threads still get different folders.
  static std::atomic<int> count{0};
  const std::string folder = orvane::test::ProcessTemporaryDirectory() + "ondrel-inter-" + std::to_string(count++);
  std::filesystem::create_directories(folder);
  return folder;
}

void
SetMoments(rootio::Hist1D& histogram, const double mean, const double rms)
{
  // One unit of weight with the given first and second moments.
  histogram.SetEntries(1);
  histogram.SetTsumw(1);
  histogram.SetTsumw2(1);
  histogram.SetTsumwx(mean);
  // The variance is this sum over the weight minus mean², so rms² comes back: 1.09 for mean 1 and
  // RMS 0.3.
  histogram.SetTsumwx2(rms * rms + mean * mean);
}

}  // namespace

DataSet::DataSet(const Options& options) : fFolder(UniqueFolder()), fOptions(options)
{
  rootio::Writer writer(GetRootFile(), rootio::Writer::kZlib);
  for (unsigned long nmu = 1; nmu <= 8; ++nmu)
    for (int ze = 0; ze < 15; ++ze)
      for (int rr = 0; rr < 8; ++rr) {
        std::ostringstream name;
        if (nmu == 1)
          name << "thPmt_" << 60 + 2 * ze << '_' << rr << "_0";
        else
          name << "thConv_" << 60 + 2 * ze << '_' << rr << "_0_" << nmu;
        if (options.omit.count(name.str()))
          continue;
        const int nBins =
            name.str() == options.tooLong ? OndrelInterTankResponseNS::TankResponse::NBIN + 1 : NBins(nmu);
        const double width = name.str() == options.wideBins ? 2 * kBinWidth : kBinWidth;
        rootio::Hist1D histogram(name.str(), "signal", nBins, 0, nBins * width);
        for (int b = 1; b <= nBins; ++b)
          histogram.SetBinContent(b, Content(nmu, ze, rr, b));
        // Only the one-muon histograms need moments, since the expected means and RMS values for
        // more muons are scaled from them.
        if (nmu == 1)
          SetMoments(histogram, Mean1(ze, rr), Rms1(ze, rr));
        writer.Write(histogram);
      }
  // The file has to be complete before a model opens it.
  writer.Close();

  if (options.writeSilentFiles)
    for (int set = 0; set < 2; ++set) {
      std::ofstream out(fFolder + (set ? "/silent-sim.txt" : "/silent.txt"));
      // A count that is no multiple of 30 ends inside a row: 45 records stop at row 1, 15 muons.
      for (int i = 0; i < options.silentRecords; ++i)
        out << i / 30 << ' ' << i % 30 + 1 << ' ' << Silent(set, i / 30, i % 30) << '\n';
    }

  // Both configurations name the same files and differ only in the Simulation flag.
  for (const bool simulation : {false, true}) {
    std::ofstream config(fFolder + (simulation ? "/sim.xml" : "/data.xml"));
    config << "<OndrelInterTankResponse>\n"
           << "  <Simulation> " << (simulation ? "true" : "false") << " </Simulation>\n"
           << "  <DataFile> signals.root </DataFile>\n"
           << "  <DataSilentFile> silent.txt </DataSilentFile>\n"
           << "  <DataSilentSimFile> silent-sim.txt </DataSilentSimFile>\n"
           << "  <TriggerParameters> " << options.trigger << " </TriggerParameters>\n"
           << "  <TriggerSimParameters> 3 0.5 </TriggerSimParameters>\n"
           << "</OndrelInterTankResponse>\n";
  }
}

DataSet::~DataSet()
{
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(fFolder, ignored);
}

utl::Branch
DataSet::GetBranch(const bool simulation) const
{
  return utl::Reader(fFolder + (simulation ? "/sim.xml" : "/data.xml")).GetTopBranch();
}

}  // namespace ondrelfixture
