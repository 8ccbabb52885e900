// orvane.root's C++ half: ROOT files read and written with the project's
// reader and writer (RootIO); orvane/root.py builds the Python objects.

#include "Bindings.h"
#include "ConfigElement.h"
#include "Errors.h"

#include <RootIO/AllKeys.h>
#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <RootIO/Writer.h>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace orvane::python {

namespace py = pybind11;
using namespace pybind11::literals;

namespace {

py::array_t<double>
ToArray(const std::vector<double>& values)
{
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// Edges, centres and widths of the regular bins as the axis computes them
// (ROOT's formulas), so that they agree with ROOT's to the last bit.
py::dict
AxisData(const rootio::Axis& axis)
{
  const int n = axis.GetNbins();
  std::vector<double> edges, centers, widths;
  for (int bin = 1; bin <= n; ++bin) {
    edges.push_back(axis.GetBinLowEdge(bin));
    centers.push_back(axis.GetBinCenter(bin));
    widths.push_back(axis.GetBinWidth(bin));
  }
  edges.push_back(axis.GetBinUpEdge(n));
  return py::dict("nbins"_a = n, "edges"_a = ToArray(edges), "centers"_a = ToArray(centers),
                  "widths"_a = ToArray(widths), "title"_a = ReplacedText(axis.GetTitle()));
}

py::dict
CommonData(const rootio::Histogram& h)
{
  return py::dict("name"_a = FileSystemText(h.GetName()), "title"_a = ReplacedText(h.GetTitle()),
                  "kind"_a = h.GetClassName(), "contents"_a = ToArray(h.GetContents()),
                  "sumw2"_a = ToArray(h.GetSumw2()), "entries"_a = h.GetEntries(), "sumw"_a = h.GetTsumw(),
                  "sumw2_total"_a = h.GetTsumw2(), "sumwx"_a = h.GetTsumwx(), "sumwx2"_a = h.GetTsumwx2());
}

class RootFile {
 public:
  explicit RootFile(const py::object& path) : fPath(PathArgument(path))
  {
    RequireExistingFile(fPath, "ROOT file");
    fFile = rootio::File::Open(fPath);
  }

  /// (path, cycle, class) of every key, subdirectories included; names as
  /// the file system's (os.fsdecode), so that Latin-1 ones read and go back
  /// to Get as they were.
  py::list Keys() const
  {
    py::list keys;
    for (const rootio::ListedKey& k : rootio::ListAllKeys(Open()))
      keys.append(py::make_tuple(FileSystemText(k.fPath), k.fKey.fCycle, ReplacedText(k.fKey.fClassName)));
    return keys;
  }

  /// The histogram `name` ("dir/name;cycle" as File::Get takes it) as a
  /// dict of its data; KeyError when there is no such key.
  py::dict Get(const py::object& keyName) const
  {
    const rootio::File& file = Open();
    const std::string name = PathArgument(keyName);
    const std::optional<rootio::Key> key = file.FindKey(name);
    if (!key) {
      // The message quotes the name as Python wrote it.
      const py::str message = py::str("no key {!r} in {}").format(FileSystemText(name), FileSystemText(fPath));
      PyErr_SetObject(PyExc_KeyError, message.ptr());
      throw py::error_already_set();
    }
    const std::string& kind = key->fClassName;
    if (kind == "TH1D" || kind == "TH1F") {
      const auto h = file.Get<rootio::Hist1D>(name);
      py::dict data = CommonData(*h);
      data["axes"] = py::make_tuple(AxisData(*h->GetXaxis()));
      data["mean"] = h->GetMean();
      data["std"] = h->GetStdDev();
      return data;
    }
    if (kind == "TH2D" || kind == "TH2F") {
      const auto h = file.Get<rootio::Hist2D>(name);
      py::dict data = CommonData(*h);
      data["axes"] = py::make_tuple(AxisData(*h->GetXaxis()), AxisData(*h->GetYaxis()));
      data["sumwy"] = h->GetTsumwy();
      data["sumwy2"] = h->GetTsumwy2();
      data["sumwxy"] = h->GetTsumwxy();
      data["mean"] = py::make_tuple(h->GetMean(1), h->GetMean(2));
      data["std"] = py::make_tuple(h->GetStdDev(1), h->GetStdDev(2));
      return data;
    }
    throw rootio::Error(fPath, "key '" + name + "' is of class " + kind + ", not a histogram (TH1D, TH1F, TH2D, TH2F)");
  }

  py::str GetPath() const { return FileSystemText(fPath); }
  bool IsClosed() const { return !fFile; }
  void Close() { fFile.reset(); }

 private:
  const rootio::File& Open() const
  {
    if (!fFile)
      throw py::value_error("I/O operation on a closed ROOT file " + ReplacedText(fPath).cast<std::string>());
    return *fFile;
  }

  std::string fPath;
  std::unique_ptr<rootio::File> fFile;
};

// An axis of the given edges: equal bins when the edges are exactly those
// of equal bins between the first and last (so that they read back
// unchanged), else variable bins.
rootio::Axis
AxisOf(const std::vector<double>& edges, const std::string& title)
{
  const int n = static_cast<int>(edges.size()) - 1;
  rootio::Axis axis(n, edges.front(), edges.back());
  for (int bin = 1; bin <= n + 1; ++bin)
    if (axis.GetBinLowEdge(bin) != edges[static_cast<std::size_t>(bin - 1)]) {
      axis = rootio::Axis(edges);
      break;
    }
  axis.SetTitle(title);
  return axis;
}

struct HistogramToWrite {
  std::string fDirectory;
  std::string fName;
  std::string fTitle;
  std::vector<std::string> fAxisTitles;
  std::vector<std::vector<double>> fEdges;  // one or two axes
  std::vector<double> fContents;            // every cell, in ROOT's order
  std::vector<double> fSumw2;               // every cell, or none
};

// What the writer and the axes rely on, checked where Python hands it over
// (the underscore API too): ValueError, never a read past a vector.
HistogramToWrite
Checked(HistogramToWrite w)
{
  const std::string what = "histogram '" + w.fName + "'";
  if (w.fEdges.empty() || w.fEdges.size() > 2)
    throw py::value_error(what + ": 1 or 2 axes are needed, not " + std::to_string(w.fEdges.size()));
  if (w.fAxisTitles.size() != w.fEdges.size())
    throw py::value_error(what + ": " + std::to_string(w.fEdges.size()) + " axis titles are needed, not " +
                          std::to_string(w.fAxisTitles.size()));
  std::size_t cells = 1;
  for (const std::vector<double>& edges : w.fEdges) {
    // The axes count bins in an int; a histogram of 2^30 cells is past any use.
    constexpr std::size_t kMaxBins = 1 << 30;
    if (edges.size() < 2 || edges.size() - 1 > kMaxBins)
      throw py::value_error(what + ": an axis needs 2 to 2^30 + 1 edges, not " + std::to_string(edges.size()));
    for (std::size_t k = 0; k < edges.size(); ++k)
      if (!std::isfinite(edges[k]) || (k > 0 && !(edges[k] > edges[k - 1])))
        throw py::value_error(what + ": edges must be finite and strictly increasing");
    cells *= edges.size() + 1;
    if (cells > kMaxBins)
      throw py::value_error(what + ": more than 2^30 cells");
  }
  if (w.fContents.size() != cells)
    throw py::value_error(what + ": " + std::to_string(cells) + " cells (under- and overflow included) need as " +
                          "many contents, not " + std::to_string(w.fContents.size()));
  if (!w.fSumw2.empty() && w.fSumw2.size() != cells)
    throw py::value_error(what + ": " + std::to_string(cells) + " cells need as many variances, not " +
                          std::to_string(w.fSumw2.size()));
  return w;
}

void
Fill(rootio::Histogram& h, const HistogramToWrite& w)
{
  for (std::size_t cell = 0; cell < w.fContents.size(); ++cell)
    h.SetBinContent(static_cast<int>(cell), w.fContents[cell]);
  if (!w.fSumw2.empty())
    h.SetSumw2(w.fSumw2);
}

void
Write(const py::object& path, const std::vector<HistogramToWrite>& histograms, const int compression)
{
  rootio::Writer out(PathArgument(path), compression);
  for (const HistogramToWrite& w : histograms) {
    const rootio::Axis x = AxisOf(w.fEdges.at(0), w.fAxisTitles.at(0));
    if (w.fEdges.size() == 1) {
      rootio::Hist1D h(w.fName, w.fTitle, x);
      Fill(h, w);
      h.ResetStats();
      out.Write(h, w.fDirectory);
    } else {
      rootio::Hist2D h(w.fName, w.fTitle, x, AxisOf(w.fEdges.at(1), w.fAxisTitles.at(1)));
      Fill(h, w);
      // The stored sums stay 0, so that readers take mean and RMS from the
      // bins, as ROOT does after SetBinContent; entries as ROOT's ResetStats.
      double sum = 0;
      for (int iy = 1; iy <= h.GetNbinsY(); ++iy)
        for (int ix = 1; ix <= h.GetNbinsX(); ++ix)
          sum += h.GetBinContent(ix, iy);
      h.SetEntries(std::fabs(sum));
      out.Write(h, w.fDirectory);
    }
  }
  out.Close();
}

}  // namespace

void
AddRoot(py::module_& module)
{
  py::class_<RootFile>(module, "_RootFile")
      .def(py::init<const py::object&>(), "path"_a)
      .def("keys", &RootFile::Keys)
      .def("get", &RootFile::Get, "name"_a)
      .def("close", &RootFile::Close)
      .def_property_readonly("closed", &RootFile::IsClosed)
      .def_property_readonly("path", &RootFile::GetPath);

  using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;
  const auto copy = [](const Doubles& a) { return std::vector<double>(a.data(), a.data() + a.size()); };
  py::class_<HistogramToWrite>(module, "_HistogramToWrite")
      .def(py::init([copy](std::string directory, std::string name, std::string title,
                           std::vector<std::string> axisTitles, const std::vector<Doubles>& edges,
                           const Doubles& contents, const Doubles& sumw2) {
             HistogramToWrite w{std::move(directory), std::move(name), std::move(title), std::move(axisTitles), {},
                                copy(contents),       copy(sumw2)};
             for (const Doubles& axis : edges)
               w.fEdges.push_back(copy(axis));
             return Checked(std::move(w));
           }),
           "directory"_a, "name"_a, "title"_a, "axis_titles"_a, "edges"_a, "contents"_a, "sumw2"_a);
  module.def("_write_root", &Write, "path"_a, "histograms"_a, "compression"_a);
}

}  // namespace orvane::python
