// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/Tabular/DataFile.h>

#include <utl/Branch.h>
#include <utl/ErrorLogger.h>
#include <utl/InvalidConfigurationException.h>
#include <utl/Reader.h>
#include <utl/Units.h>

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <utility>

namespace TabularTankResponseNS {

void
ThrowBadEntry(const std::string& location, const std::string& what)
{
  throw utl::InvalidConfigurationException(location + ": " + what);
}

namespace {

// The conversion error of an attribute, still a boost::bad_lexical_cast for
// callers that catch that, but saying which attribute of which entry failed.
class AttributeCastError : public boost::bad_lexical_cast {
 public:
  explicit AttributeCastError(std::string message) : fMessage(std::move(message)) {}
  const char* what() const noexcept override { return fMessage.c_str(); }

 private:
  std::string fMessage;
};

double
ReadAttribute(const utl::Branch& entry, const utl::AttributeMap& attributes, const std::string& name)
{
  const auto found = attributes.find(name);
  if (found == attributes.end())
    throw AttributeCastError(entry.GetLocation() + ": attribute \"" + name + "\" is missing");
  try {
    return boost::lexical_cast<double>(found->second);
  } catch (const boost::bad_lexical_cast&) {
    throw AttributeCastError(entry.GetLocation() + ": attribute " + name + "=\"" + found->second +
                             "\" is not a number");
  }
}

bool
IsOutside(const double value, const double (&range)[2])
{
  return std::isnan(range[0]) || range[0] > value || value > range[1];
}

void
Extend(double (&range)[2], const double value)
{
  if (range[0] > value || std::isnan(range[0]))
    range[0] = value;
  if (value > range[1] || std::isnan(range[1]))
    range[1] = value;
}

// One axis while the entries are read: a value beyond the range of those
// before it is a new node.
struct AxisCount {
  std::size_t fN = 0;
  double fRange[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};

  void Add(const double value)
  {
    if (IsOutside(value, fRange)) {
      ++fN;
      Extend(fRange, value);
    }
  }

  GridAxis Axis() const { return {fN, fRange[0], fRange[1] - fRange[0]}; }
};

// Node index of a coordinate on an axis, rounded half away from zero.
std::size_t
NodeIndex(const double value, const GridAxis& axis)
{
  return static_cast<std::size_t>(std::round((value - axis.fLow) / axis.fSpan * (axis.fN - 1)));
}

std::string
Degrees(const double x)
{
  std::ostringstream text;
  text << x / utl::degree << " deg";
  return text.str();
}

// One entry with its checks; `ds` is its bin width.
DataEntry
ReadEntry(const utl::Branch& entry, double& ds)
{
  DataEntry data;
  data.fLocation = entry.GetLocation();
  const std::string& location = data.fLocation;
  const utl::AttributeMap attributes = entry.GetAttributes();
  data.fX = ReadAttribute(entry, attributes, "x") * utl::degree;
  data.fY = ReadAttribute(entry, attributes, "y");
  ds = ReadAttribute(entry, attributes, "ds");
  if (!std::isfinite(data.fX) || !std::isfinite(data.fY))
    ThrowBadEntry(location, "the zenith \"x\" and distance \"y\" must be finite numbers");
  if (!(ds > 0) || !std::isfinite(ds))
    ThrowBadEntry(location, "the bin width ds=\"" + attributes.at("ds") + "\" must be positive");

  entry.GetData(data.fPDF);
  if (data.fPDF.empty())
    ThrowBadEntry(location, "the single-muon histogram has no bins");
  double sum = 0;
  for (const double content : data.fPDF) {
    if (!(content >= 0) || !std::isfinite(content)) {
      std::ostringstream what;
      what << "histogram bin contents must be finite and non-negative, found " << content;
      ThrowBadEntry(location, what.str());
    }
    sum += content;
  }
  if (!(sum > 0) || !std::isfinite(sum))
    ThrowBadEntry(location, "the single-muon histogram has no content");
  return data;
}

// Puts every entry on its cell. Each cell's tables are written by the thread
// of its entry, so every cell must have exactly one entry: two would race,
// none would leave a table to read.
void
PlaceOnCells(DataFile& file)
{
  const std::size_t nx = file.fZenith.fN;
  const std::size_t ny = file.fDistance.fN;
  // Kept by cell rather than as an nx x ny array: entries that never repeat
  // a coordinate span a grid of (number of entries)² cells.
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> owner;
  for (std::size_t e = 0; e < file.fEntries.size(); ++e) {
    DataEntry& entry = file.fEntries[e];
    const std::size_t ix = NodeIndex(entry.fX, file.fZenith);
    const std::size_t iy = NodeIndex(entry.fY, file.fDistance);
    const auto [slot, isNew] = owner.emplace(std::make_pair(ix, iy), e);
    const std::size_t first = slot->second;
    if (!isNew) {
      std::ostringstream what;
      what << "second entry for grid cell (" << ix << ", " << iy << ") of the " << nx << " x " << ny
           << " grid (x = " << Degrees(entry.fX) << ", y = " << entry.fY << "), first given at "
           << file.fEntries[first].fLocation
           << "; list the zenith values in increasing order and the distances increasing within each zenith";
      ThrowBadEntry(entry.fLocation, what.str());
    }
    entry.fIX = ix;
    entry.fIY = iy;
  }
  // With a cell missing, one of the first (number of entries) + 1 cells is
  // missing.
  const GridAxis& x = file.fZenith;
  const GridAxis& y = file.fDistance;
  for (std::size_t ix = 0; ix < nx; ++ix)
    for (std::size_t iy = 0; iy < ny; ++iy)
      if (owner.count({ix, iy}) == 0) {
        std::ostringstream what;
        what << "no entry for grid cell (" << ix << ", " << iy << ") of the " << nx << " x " << ny
             << " grid, at x = " << Degrees(x.fLow + ix * x.fSpan / (nx - 1))
             << ", y = " << (ny > 1 ? y.fLow + iy * y.fSpan / (ny - 1) : file.fEntries.front().fY)
             << " (the grid must be regular and complete)";
        ThrowBadEntry(file.fFileName, what.str());
      }
}

}  // namespace

DataFile
ReadDataFile(const std::string& path)
{
  DataFile file;
  AxisCount zenith;
  AxisCount distance;
  bool mixedBinWidths = false;
  {
    utl::Branch root;
    {
      const utl::Reader reader(path, utl::Reader::eNONE);
      root = reader.GetTopBranch();
    }
    file.fFileName = root.GetFileName();
    for (utl::Branch entry = root.GetFirstChild(); entry; entry = entry.GetNextSibling()) {
      double ds = 0;
      DataEntry data = ReadEntry(entry, ds);
      mixedBinWidths = mixedBinWidths || (!file.fEntries.empty() && ds != file.fDS);
      file.fDS = ds;
      zenith.Add(data.fX);
      distance.Add(data.fY);
      file.fEntries.push_back(std::move(data));
    }
  }  // the document is released before the tables are allocated

  const std::string& fileName = file.fFileName;
  if (file.fEntries.empty())
    ThrowBadEntry(fileName, "the data file has no entries");
  if (zenith.fN < 2)
    ThrowBadEntry(fileName, "all " + std::to_string(file.fEntries.size()) + " entries have the zenith " +
                                Degrees(zenith.fRange[0]) + "; the table needs at least two zenith values");
  if (mixedBinWidths) {
    std::ostringstream message;
    message << fileName << ": the entries have different bin widths ds; the last one, " << file.fDS
            << " VEM, is used for all of them";
    ORVANE_WARNING(message);
  }

  // Finite values whose span overflows would place every node at a NaN index.
  if (!std::isfinite(zenith.fRange[1] - zenith.fRange[0]) || !std::isfinite(distance.fRange[1] - distance.fRange[0]))
    ThrowBadEntry(fileName, "the zenith \"x\" or distance \"y\" values span more than the range of a double");
  if (distance.fRange[0] == distance.fRange[1]) {
    distance.fRange[0] = 0;
    distance.fRange[1] = 1;
  }
  file.fZenith = zenith.Axis();
  file.fDistance = distance.Axis();

  PlaceOnCells(file);
  return file;
}

}  // namespace TabularTankResponseNS
