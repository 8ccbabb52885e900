// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/Histogram.h>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace rootio {

Histogram::Histogram(const std::string& className, const std::string& name, const std::string& title, const Axis& x,
                     const Axis& y) :
  Histogram(className, name, title, x, y, {})
{}

Histogram::Histogram(const std::string& className, const std::string& name, const std::string& title, const Axis& x,
                     const Axis& y, std::vector<double> contents) :
  fClassName(className), fName(name), fTitle(title), fXaxis(x), fYaxis(y), fContents(std::move(contents))
{
  // The fixed names replace whatever names the copied axes brought along; their titles stay.
  fXaxis.SetName("xaxis");
  fYaxis.SetName("yaxis");
  fZaxis.SetName("zaxis");
  // The third character of the class name is the number of dimensions. Widening to size_t before
  // adding 2 keeps a very large bin count from overflowing int.
  const std::size_t ny = className[2] == '2' ? std::size_t(fYaxis.GetNbins()) + 2 : 1;
  const std::size_t cells = (std::size_t(fXaxis.GetNbins()) + 2) * ny;
  // Bin numbers and GetNcells() are int, so the count must fit in one. Testing it before the
  // assign below avoids a huge allocation.
  if (cells > std::size_t(0x7fffffff))
    throw std::invalid_argument("rootio: histogram " + name + " would have " + std::to_string(cells) + " cells");
  // No contents given: a new histogram, every cell 0.
  if (fContents.empty())
    fContents.assign(cells, 0.0);
  else if (fContents.size() != cells)
    throw std::invalid_argument("rootio: " + std::to_string(fContents.size()) + " cell contents for the " +
                                std::to_string(cells) + " cells of histogram " + name);
}

// Here `end` is the position of the ';' that opens the next axis title. "a;;b;c;d" gives title
// "a", an empty x title, y title "b" and z title "c;d".
void
Histogram::SetTitles(const std::string& text)
{
  const std::string titles = text;  // may be this histogram's own title
  Axis* const axes[] = {&fXaxis, &fYaxis, &fZaxis};
  std::size_t end = titles.find(';');
  fTitle = titles.substr(0, end);
  for (Axis* const axis : axes) {
    if (end == std::string::npos)
      return;
    const std::size_t from = end + 1;
    // The last axis takes the rest, ';' and all.
    end = axis == &fZaxis ? std::string::npos : titles.find(';', from);
    axis->SetTitle(titles.substr(from, end == std::string::npos ? std::string::npos : end - from));
  }
}

double
Histogram::GetBinContent(int bin) const
{
  if (bin < 0)
    bin = 0;
  if (bin >= GetNcells())
    bin = GetNcells() - 1;
  return fContents[static_cast<std::size_t>(bin)];
}

void
Histogram::SetBinContent(int bin, double content)
{
  // This comes before the range check, so a call with a bin outside the histogram still counts an
  // entry.
  fEntries++;
  if (bin < 0 || bin >= GetNcells())
    return;
  fContents[static_cast<std::size_t>(bin)] = content;
}

double
Histogram::GetBinError(int bin) const
{
  if (bin < 0)
    bin = 0;
  if (bin >= GetNcells())
    bin = GetNcells() - 1;
  const auto cell = static_cast<std::size_t>(bin);
  // When not empty, fSumw2 has one value per cell, so the clamped index fits both arrays.
  if (!fSumw2.empty())
    return std::sqrt(fSumw2[cell]);
  return std::sqrt(std::fabs(fContents[cell]));
}

void
Histogram::Sumw2()
{
  // Sums already kept must survive: a single fill of weight 3 has 9 here, which copying the
  // contents would turn into 3.
  if (!fSumw2.empty())
    return;
  // Until now every fill had weight 1, so each cell's squared weights sum to its content.
  fSumw2.resize(fContents.size());
  for (std::size_t i = 0; i < fContents.size(); ++i)
    fSumw2[i] = std::fabs(fContents[i]);
}

void
Histogram::SetSumw2(const std::vector<double>& sumw2)
{
  if (!sumw2.empty() && sumw2.size() != fContents.size())
    throw std::invalid_argument("rootio: " + std::to_string(sumw2.size()) + " sums of squared weights for " +
                                std::to_string(fContents.size()) + " cells of " + fName);
  fSumw2 = sumw2;
}

// The bin is not checked, so the caller must pass an existing cell, as the Fill methods do.
void
Histogram::AddToCell(int bin, double w)
{
  const auto cell = static_cast<std::size_t>(bin);
  // Sumw2 has to copy the contents before this fill changes them. After three unit fills, a fill
  // of weight 2 starts from 3 and adds 4, giving 7, while the content becomes 5.
  if (fSumw2.empty() && w != 1.0)
    Sumw2();
  if (!fSumw2.empty())
    fSumw2[cell] += w * w;
  fContents[cell] += w;
}

}  // namespace rootio
