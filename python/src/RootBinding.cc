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
                  "widths"_a = ToArray(widths), "title"_a = axis.GetTitle());
}

py::dict
CommonData(const rootio::Histogram& h)
{
  return py::dict("name"_a = h.GetName(), "title"_a = h.GetTitle(), "kind"_a = h.GetClassName(),
                  "contents"_a = ToArray(h.GetContents()), "sumw2"_a = ToArray(h.GetSumw2()),
                  "entries"_a = h.GetEntries(), "sumw"_a = h.GetTsumw(), "sumw2_total"_a = h.GetTsumw2(),
                  "sumwx"_a = h.GetTsumwx(), "sumwx2"_a = h.GetTsumwx2());
}

class RootFile {
 public:
  explicit RootFile(const py::object& path) : fPath(PathArgument(path))
  {
    RequireExistingFile(fPath, "ROOT file");
    fFile = rootio::File::Open(fPath);
  }

  /// (path, cycle, class) of every key, subdirectories included.
  std::vector<std::tuple<std::string, int, std::string>> Keys() const
  {
    std::vector<std::tuple<std::string, int, std::string>> keys;
    for (const rootio::ListedKey& k : rootio::ListAllKeys(Open()))
      keys.emplace_back(k.fPath, k.fKey.fCycle, k.fKey.fClassName);
    return keys;
  }

  /// The histogram `name` ("dir/name;cycle" as File::Get takes it) as a
  /// dict of its data; KeyError when there is no such key.
  py::dict Get(const std::string& name) const
  {
    const rootio::File& file = Open();
    const std::optional<rootio::Key> key = file.FindKey(name);
    if (!key)
      throw py::key_error("no key '" + name + "' in " + fPath);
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

  const std::string& GetPath() const { return fPath; }
  bool IsClosed() const { return !fFile; }
  void Close() { fFile.reset(); }

 private:
  const rootio::File& Open() const
  {
    if (!fFile)
      throw py::value_error("I/O operation on a closed ROOT file " + fPath);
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
             return w;
           }),
           "directory"_a, "name"_a, "title"_a, "axis_titles"_a, "edges"_a, "contents"_a, "sumw2"_a);
  module.def("_write_root", &Write, "path"_a, "histograms"_a, "compression"_a);
}

}  // namespace orvane::python
