// SPDX-License-Identifier: BSD-3-Clause
// orvane root: look into ROOT files with the library's own reader.
//
//   orvane root ls FILE [--format text|tsv|json]         keys (subdirectories as dir/name), StreamerInfo last
//   orvane root dump FILE NAME [--format text|tsv|json]  axes, stored sums, mean, RMS and every cell of a
//                                                        histogram with its bin edges and centres

#include "Commands.h"
#include "OutputFormat.h"
#include "Table.h"
#include "UsageError.h"

#include <RootIO/AllKeys.h>
#include <RootIO/File.h>

#include <nlohmann/json.hpp>

#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane {

namespace {

// Collects the keys once, then writes them either as a JSON array or through Table, which handles
// both the text and the TSV form.
void
List(std::ostream& out, const std::string& path, const Format format)
{
  const auto file = rootio::File::Open(path);
  std::vector<rootio::ListedKey> keys = rootio::ListAllKeys(*file);
  // Added separately after the keys from ListAllKeys, and only when the file has one, so it closes
  // the list.
  if (file->HasStreamerInfo())
    keys.push_back({"StreamerInfo", file->GetStreamerInfoKey()});
  if (format == Format::eJson) {
    // ordered_json keeps the fields in the order they are assigned below; the plain json type
    // would sort them by name.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const rootio::ListedKey& k : keys) {
      nlohmann::ordered_json entry;
      entry["name"] = k.fPath;
      entry["cycle"] = k.fKey.fCycle;
      entry["class"] = k.fKey.fClassName;
      entry["bytes"] = k.fKey.fNbytes;
      entry["object_length"] = k.fKey.fObjlen;
      entry["title"] = k.fKey.fTitle;
      list.push_back(entry);
    }
    out << list.dump(1) << "\n";
    return;
  }
  Table table({{"name", "name"},
               {"cycle", "cycle"},
               {"class", "class"},
               {"bytes", "bytes"},
               {"objlen", "object_length"},
               {"title", "title"}});
  for (const rootio::ListedKey& k : keys)
    table.AddRow({k.fPath, std::to_string(k.fKey.fCycle), k.fKey.fClassName, std::to_string(k.fKey.fNbytes),
                  std::to_string(k.fKey.fObjlen), k.fKey.fTitle});
  table.Print(out, format);
}

// Describes one axis. "edges" is passed on as GetXbins returns it, while "bin_edges" and
// "bin_centers" are worked out bin by bin, whether the widths are equal or variable.
nlohmann::ordered_json
AxisJson(const rootio::Axis& axis)
{
  nlohmann::ordered_json out;
  out["title"] = axis.GetTitle();
  out["nbins"] = axis.GetNbins();
  out["xmin"] = axis.GetXmin();
  out["xmax"] = axis.GetXmax();
  out["edges"] = axis.GetXbins();
  std::vector<double> edges;
  std::vector<double> centers;
  // Bins count from 1, since 0 is the underflow, which has no place in these lists.
  for (int bin = 1; bin <= axis.GetNbins(); ++bin) {
    edges.push_back(axis.GetBinLowEdge(bin));
    centers.push_back(axis.GetBinCenter(bin));
  }
  // The loop gives only lower edges, so the last upper edge completes them: 3 equal bins from 0 to
  // 3 give edges 0, 1, 2, 3 and centres 0.5, 1.5, 2.5.
  edges.push_back(axis.GetBinUpEdge(axis.GetNbins()));
  out["bin_edges"] = edges;
  out["bin_centers"] = centers;
  return out;
}

// Edges and centre of cell `bin` of `axis` (0 and n + 1 are the under- and
// overflow, which reach to infinity and have no centre).
struct CellRange {
  double fLow;
  double fHigh;
  double fCenter;
};

// Expects a bin from 0 to n + 1. With 10 equal bins from 0 to 5, bin 0 spans -inf to 0, bin 3
// spans 1 to 1.5 with centre 1.25, and bin 11 spans 5 to inf. The missing centres are NaN, which
// the cell table prints as "nan".
CellRange
RangeOf(const rootio::Axis& axis, const int bin)
{
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (bin == 0)
    return {-kInfinity, axis.GetXmin(), std::numeric_limits<double>::quiet_NaN()};
  if (bin > axis.GetNbins())
    return {axis.GetXmax(), kInfinity, std::numeric_limits<double>::quiet_NaN()};
  return {axis.GetBinLowEdge(bin), axis.GetBinUpEdge(bin), axis.GetBinCenter(bin)};
}

void
PrintAxis(std::ostream& out, const char* which, const rootio::Axis& axis)
{
  out << which << " axis: " << axis.GetNbins() << " bins from " << FormatNumber(axis.GetXmin()) << " to "
      << FormatNumber(axis.GetXmax()) << (axis.IsVariableBinSize() ? ", variable widths" : ", equal widths");
  if (!axis.GetTitle().empty())
    out << ", title \"" << axis.GetTitle() << '"';
  out << '\n';
}

// One histogram of a file, as root dump shows it.
struct Dumped {
  // ReadDumped fills exactly one of fH1 and fH2, and the functions below test which one is set to
  // tell one dimension from two.
  rootio::Key fKey;
  std::unique_ptr<rootio::Hist1D> fH1;
  std::unique_ptr<rootio::Hist2D> fH2;
  // Not an owner: it points at the object held by fH1 or fH2. Moving a Dumped leaves that object
  // where it is, so the pointer stays valid as long as the moved-to Dumped lives.
  const rootio::Histogram* fH = nullptr;  // whichever of the two is read
};

// Looks at the key's class before reading the object, so an absent name and a key of another class
// each fail with their own message.
Dumped
ReadDumped(const std::string& path, const std::string& name)
{
  const auto file = rootio::File::Open(path);
  const std::optional<rootio::Key> key = file->FindKey(name);
  if (!key)
    throw std::runtime_error("no key '" + name + "' in " + path);
  const std::string& cls = key->fClassName;
  // The class names must match exactly, so a histogram of another cell type, such as TH1I, is
  // refused. The class also decides which of the two reader types is used below.
  const bool is1D = cls == "TH1D" || cls == "TH1F";
  const bool is2D = cls == "TH2D" || cls == "TH2F";
  if (!is1D && !is2D)
    throw std::runtime_error("key '" + name + "' in " + path + " is of class " + cls +
                             ", not a histogram (TH1D, TH1F, TH2D, TH2F)");
  // fH is still null here, and is set once the histogram has been read.
  Dumped dumped{*key, nullptr, nullptr};
  if (is1D) {
    dumped.fH1 = file->Get<rootio::Hist1D>(name);
    dumped.fH = dumped.fH1.get();
  } else {
    dumped.fH2 = file->Get<rootio::Hist2D>(name);
    dumped.fH = dumped.fH2.get();
  }
  return dumped;
}

// For a two-dimensional histogram this is the mean along x (axis 1); PrintDumpText asks for the y
// values itself.
double
DumpedMean(const Dumped& d)
{
  return d.fH1 ? d.fH1->GetMean() : d.fH2->GetMean(1);
}

double
DumpedRMS(const Dumped& d)
{
  return d.fH1 ? d.fH1->GetRMS() : d.fH2->GetRMS(1);
}

// Writes the cell contents as one flat list without edges; a reader takes those from the axes'
// "bin_edges". The y axis and y sums appear only for two dimensions. The JSON library writes a NaN
// or infinite number as null.
void
PrintDumpJson(std::ostream& out, const Dumped& d)
{
  const rootio::Histogram& h = *d.fH;
  nlohmann::ordered_json json;
  json["name"] = d.fKey.fName;
  json["cycle"] = d.fKey.fCycle;
  json["class"] = d.fKey.fClassName;
  json["title"] = h.GetTitle();
  json["xaxis"] = AxisJson(*h.GetXaxis());
  if (d.fH2)
    json["yaxis"] = AxisJson(*d.fH2->GetYaxis());
  json["entries"] = h.GetEntries();
  json["tsumw"] = h.GetTsumw();
  json["tsumw2"] = h.GetTsumw2();
  json["tsumwx"] = h.GetTsumwx();
  json["tsumwx2"] = h.GetTsumwx2();
  if (d.fH2) {
    json["tsumwy"] = d.fH2->GetTsumwy();
    json["tsumwy2"] = d.fH2->GetTsumwy2();
    json["tsumwxy"] = d.fH2->GetTsumwxy();
  }
  json["mean"] = DumpedMean(d);
  json["rms"] = DumpedRMS(d);
  json["contents"] = h.GetContents();
  out << json.dump(1) << "\n";
}

// Every cell, overflows included, with its bin edges and centres.
Table
CellTable(const Dumped& d)
{
  const rootio::Histogram& h = *d.fH;
  const rootio::Axis& xAxis = *h.GetXaxis();
  // The under- and overflow add two cells to each row along x, so this is the step in cell number
  // from one y bin to the next.
  const int nx = h.GetNbinsX() + 2;
  std::vector<Table::Column> columns{
      {"cell", "cell"}, {"ix", "ix"}, {"x_low", "x_low"}, {"x_high", "x_high"}, {"x_center", "x_center"}};
  // The y columns go between x_center and content; the rows below must be filled in this same
  // order, since Table matches cells to columns by position.
  if (d.fH2)
    for (const char* column : {"iy", "y_low", "y_high", "y_center"})
      columns.push_back({column, column});
  columns.push_back({"content", "content"});
  Table cells(columns);
  for (int cell = 0; cell < h.GetNcells(); ++cell) {
    // Splits the flat cell number with x running fastest. With 3 bins along x, nx is 5, and cell
    // 12 has ix = 12 % 5 = 2 and iy = 12 / 5 = 2.
    const int ix = d.fH2 ? cell % nx : cell;
    const CellRange x = RangeOf(xAxis, ix);
    std::vector<std::string> row{std::to_string(cell), std::to_string(ix), FormatNumber(x.fLow), FormatNumber(x.fHigh),
                                 FormatNumber(x.fCenter)};
    if (d.fH2) {
      const int iy = cell / nx;
      const CellRange y = RangeOf(*d.fH2->GetYaxis(), iy);
      for (const std::string& text :
           {std::to_string(iy), FormatNumber(y.fLow), FormatNumber(y.fHigh), FormatNumber(y.fCenter)})
        row.push_back(text);
    }
    row.push_back(FormatNumber(h.GetBinContent(cell)));
    cells.AddRow(row);
  }
  return cells;
}

// Heads the output with name;cycle, the form in which the command also accepts a key. The plain
// "mean" and "rms" are those along x; those along y stand on the line with the y sums.
void
PrintDumpText(std::ostream& out, const Dumped& d, const Table& cells)
{
  const rootio::Histogram& h = *d.fH;
  out << d.fKey.fName << ';' << d.fKey.fCycle << " (" << d.fKey.fClassName << ") \"" << h.GetTitle() << "\"\n";
  PrintAxis(out, "x", *h.GetXaxis());
  if (d.fH2)
    PrintAxis(out, "y", *d.fH2->GetYaxis());
  out << "entries " << FormatNumber(h.GetEntries()) << "  tsumw " << FormatNumber(h.GetTsumw()) << "  tsumw2 "
      << FormatNumber(h.GetTsumw2()) << "  tsumwx " << FormatNumber(h.GetTsumwx()) << "  tsumwx2 "
      << FormatNumber(h.GetTsumwx2()) << '\n';
  if (d.fH2)
    out << "tsumwy " << FormatNumber(d.fH2->GetTsumwy()) << "  tsumwy2 " << FormatNumber(d.fH2->GetTsumwy2())
        << "  tsumwxy " << FormatNumber(d.fH2->GetTsumwxy()) << "  mean y " << FormatNumber(d.fH2->GetMean(2))
        << "  rms y " << FormatNumber(d.fH2->GetRMS(2)) << '\n';
  out << "mean " << FormatNumber(DumpedMean(d)) << "  rms " << FormatNumber(DumpedRMS(d)) << '\n';
  cells.Print(out, Format::eText);
}

// Reads the histogram before writing anything, so a failed read leaves no partial output. TSV gets
// the cell table alone, without axes or sums, to keep one header and uniform rows.
void
Dump(std::ostream& out, const std::string& path, const std::string& name, const Format format)
{
  const Dumped dumped = ReadDumped(path, name);
  if (format == Format::eJson) {
    PrintDumpJson(out, dumped);
    return;
  }
  const Table cells = CellTable(dumped);
  if (format == Format::eTsv)
    cells.Print(out, Format::eTsv);
  else
    PrintDumpText(out, dumped, cells);
}

}  // namespace

// Only registers the commands; the work runs in the callbacks during parsing. They hold `out` by
// reference, so the stream must outlive the parse.
void
AddRootCommand(CLI::App& application, std::ostream& out)
{
  CLI::App* root = application.add_subcommand("root", "Look into ROOT files (keys, histograms) without ROOT");
  root->require_subcommand(1);

  struct Options {
    std::string fPath;
    std::string fName;
    Format fFormat = Format::eText;
  };
  // The options are bound to fields of this object and filled after this function has returned.
  // The callback's copy of the shared pointer keeps them alive until then.
  auto list = std::make_shared<Options>();
  CLI::App* ls = root->add_subcommand(
      "ls", "List the keys: name, cycle, class, bytes, object length, title (subdirectories as dir/name)");
  ls->add_option("file", list->fPath, "ROOT file")->required();
  AddFormatOption(*ls, list->fFormat);
  ls->callback([&out, list] { List(out, list->fPath, list->fFormat); });

  // A second Options object, so that the two subcommands don't write to the same fields.
  auto dump = std::make_shared<Options>();
  CLI::App* dumpCommand = root->add_subcommand(
      "dump",
      "Print a histogram: axes, stored sums, mean, RMS and every cell (under- and overflow included) with its bin "
      "edges and centre; numbers read back to the same double");
  dumpCommand->add_option("file", dump->fPath, "ROOT file")->required();
  dumpCommand->add_option("name", dump->fName, "Key of the histogram: name, dir/name, name;cycle")->required();
  AddFormatOption(*dumpCommand, dump->fFormat);
  dumpCommand->callback([&out, dump] { Dump(out, dump->fPath, dump->fName, dump->fFormat); });
}

}  // namespace orvane
