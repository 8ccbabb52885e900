// SPDX-License-Identifier: BSD-3-Clause
// libFuzzer target for what orvane.root.write hands to C++
// (orvane::python::WriteHistograms): histograms of any names, titles,
// directories, edges, contents and sums of squared weights, in any
// compression setting, decoded from the input. std::invalid_argument is
// the expected answer to histograms that do not hold together; whatever is
// written must read back through the ROOT reader with the same names,
// titles and numbers, bit for bit. A crash, a sanitizer report, another
// exception or a file that does not read back is a bug.
//
// Input layout: one byte picks the compression setting; then up to four
// histograms, each a flags byte (bit 0: two axes, bit 1: sums of squared
// weights, bit 2: a number of contents of its own instead of one per cell),
// five strings (directory, name, title, two axis titles: a length byte and
// the bytes), per axis an edge count and the edges, then the contents and
// sums. A number is one byte: 255 takes the next eight bytes as a double,
// anything else a small step (edges) or value (contents).

#include "FuzzSupport.h"
#include "HistogramWriting.h"

#include <RootIO/Error.h>
#include <RootIO/File.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using orvane::python::HistogramToWrite;

using orvane::fuzz::ByteInput;

// LZMA at level 1 only: its higher levels set up dictionaries of up to 64 MiB per file.
constexpr int kSettings[] = {0, 1, 101, 109, 201, 404, 505, 5, 99, 110, -1, 301};

void
Check(bool condition)
{
  if (!condition)
    std::abort();
}

// The axis has the edges it was given, bit for bit (equal bins only where
// they reproduce them).
void
CheckEdges(const rootio::Axis& axis, const std::vector<double>& edges)
{
  Check(axis.GetNbins() + 1 == static_cast<int>(edges.size()));
  for (int bin = 1; bin <= axis.GetNbins(); ++bin)
    Check(axis.GetBinLowEdge(bin) == edges[static_cast<std::size_t>(bin - 1)]);
  Check(axis.GetBinUpEdge(axis.GetNbins()) == edges.back());
}

bool
SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

const std::string&
Path()
{
  static const std::string path = orvane::fuzz::ScratchFolder("rootwriter") + "/out.root";
  return path;
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  ByteInput in(data, size);
  const int compression = kSettings[in.Byte() % (sizeof kSettings / sizeof *kSettings)];
  std::vector<HistogramToWrite> histograms;
  while (!in.Empty() && histograms.size() < 4) {
    HistogramToWrite w;
    const std::uint8_t flags = in.Byte();
    w.fDirectory = in.String();
    w.fName = in.String();
    w.fTitle = in.String();
    const std::size_t axes = flags & 1 ? 2 : 1;
    std::size_t cells = 1;
    for (std::size_t axis = 0; axis < axes; ++axis) {
      w.fAxisTitles.push_back(in.String());
      std::vector<double> edges;
      double edge = 0;
      for (std::size_t n = in.Byte() % 40; n > 0; --n) {
        edge = in.Number([edge](std::uint8_t b) { return edge + (int(b) - 8) / 4.0; });
        edges.push_back(edge);
      }
      cells *= edges.size() + 1;
      w.fEdges.push_back(edges);
    }
    const std::size_t contents = flags & 4 ? in.Byte() : cells;
    for (std::size_t i = 0; i < contents; ++i)
      w.fContents.push_back(in.Number([](std::uint8_t b) { return (int(b) - 128) / 8.0; }));
    if (flags & 2)
      for (std::size_t i = 0; i < contents; ++i)
        w.fSumw2.push_back(in.Number([](std::uint8_t b) { return b / 16.0; }));
    histograms.push_back(std::move(w));
  }

  try {
    orvane::python::WriteHistograms(Path(), histograms, compression);
  } catch (const std::invalid_argument&) {
    return 0;
  }

  // Written: every histogram reads back, the last write of a name as its highest cycle.
  const auto file = rootio::File::Open(Path());
  std::map<std::string, int> cycles;
  for (const HistogramToWrite& w : histograms) {
    const std::string path = (w.fDirectory.empty() ? "" : w.fDirectory + "/") + w.fName;
    const std::string name = path + ";" + std::to_string(++cycles[path]);
    const rootio::Axis* x = nullptr;
    const rootio::Histogram* h = nullptr;
    std::unique_ptr<rootio::Hist1D> h1;
    std::unique_ptr<rootio::Hist2D> h2;
    if (w.fEdges.size() == 1) {
      h1 = file->Get<rootio::Hist1D>(name);
      Check(h1 != nullptr);
      h = h1.get();
      x = h1->GetXaxis();
    } else {
      h2 = file->Get<rootio::Hist2D>(name);
      Check(h2 != nullptr);
      Check(h2->GetYaxis()->GetTitle() == w.fAxisTitles[1]);
      CheckEdges(*h2->GetYaxis(), w.fEdges[1]);
      h = h2.get();
      x = h2->GetXaxis();
    }
    Check(h->GetName() == w.fName && h->GetTitle() == w.fTitle);
    Check(x->GetTitle() == w.fAxisTitles[0]);
    CheckEdges(*x, w.fEdges[0]);
    Check(SameBits(h->GetContents(), w.fContents));
    Check(w.fSumw2.empty() ? h->GetSumw2().empty() : SameBits(h->GetSumw2(), w.fSumw2));
  }
  return 0;
}
