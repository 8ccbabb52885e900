"""ROOT histogram files without ROOT, through the project's own reader and
writer (RootIO): TH1D/TH1F/TH2D/TH2F of any ROOT version in, TH1D/TH2D out.

    with orvane.root.open("examples/skelmar-single-muon.root") as f:
        print(f.keys())                      # ['p60_1', 'p62_1', ...]
        values, edges = f["p60_1"].to_numpy()

    orvane.root.write("out.root", {"pdf_n1": (values, edges),
                                   "maps/nmuon": (grid, xedges, yedges)})

Arrays follow the convention of the Python histogram libraries: values of
the regular bins (flow=True adds the under- and overflow at both ends),
2-D values indexed [ix, iy], and edges of n + 1 values per axis.
"""

import collections.abc
import operator
import os

import numpy as np

from . import _orvane

__all__ = ["Axis", "File", "Histogram", "open", "write"]

_COMPRESSION = {"none": 0, "zlib": 101, "lzma": 207, "lz4": 404, "zstd": 505}


class Axis:
    """One axis of a histogram: `nbins` regular bins with `edges` (nbins + 1),
    `centers` and `widths` as ROOT computes them, and the axis `title`."""

    def __init__(self, data):
        self.nbins = data["nbins"]
        self.edges = data["edges"]
        self.centers = data["centers"]
        self.widths = data["widths"]
        self.title = data["title"]

    def __repr__(self):
        return f"<orvane.root.Axis {self.nbins} bins from {self.edges[0]:g} to {self.edges[-1]:g}>"


class Histogram:
    """A histogram read from a ROOT file.

    `name`, `title`, `kind` ("TH1D", "TH1F", "TH2D", "TH2F"), `axes` (one or
    two Axis objects), the stored sums `entries`, `sumw`, `sumw2`, `sumwx`,
    `sumwx2` (2-D also `sumwy`, `sumwy2`, `sumwxy`), and `mean` and `std` as
    ROOT reports them from those sums (2-D: tuples (x, y)).
    """

    def __init__(self, data):
        self.name = data["name"]
        self.title = data["title"]
        self.kind = data["kind"]
        self.axes = tuple(Axis(a) for a in data["axes"])
        self.entries = data["entries"]
        self.sumw = data["sumw"]
        self.sumw2 = data["sumw2_total"]
        self.sumwx = data["sumwx"]
        self.sumwx2 = data["sumwx2"]
        if self.ndim == 2:
            self.sumwy = data["sumwy"]
            self.sumwy2 = data["sumwy2"]
            self.sumwxy = data["sumwxy"]
        self.mean = data["mean"]
        self.std = data["std"]
        self._contents = data["contents"]
        self._cell_sumw2 = data["sumw2"]

    @property
    def ndim(self):
        return len(self.axes)

    def _cells(self, cells, flow):
        if self.ndim == 1:
            values = cells.copy()
        else:
            nx, ny = (a.nbins for a in self.axes)
            # ROOT's cell of (ix, iy) is ix + (nx + 2) iy.
            values = cells.reshape(ny + 2, nx + 2).T.copy()
        if not flow:
            values = values[(slice(1, -1),) * self.ndim]
        return values

    def values(self, flow=False):
        """Bin contents: shape (nx,) or (nx, ny), indexed [ix, iy]; with
        flow=True (nx + 2,) or (nx + 2, ny + 2), under- and overflow first and last."""
        return self._cells(self._contents, flow)

    def variances(self, flow=False):
        """The squared errors ROOT reports: the sums of squared weights when
        the histogram keeps them, else |content|. Shaped as values()."""
        if self._cell_sumw2.size:
            return self._cells(self._cell_sumw2, flow)
        return np.abs(self._cells(self._contents, flow))

    def to_numpy(self):
        """(values, edges) or (values, xedges, yedges), as numpy.histogram
        and numpy.histogram2d return them."""
        return (self.values(),) + tuple(a.edges.copy() for a in self.axes)

    def __repr__(self):
        shape = " x ".join(str(a.nbins) for a in self.axes)
        return f"<orvane.root.Histogram {self.kind} {self.name!r} {shape} bins>"


class File:
    """A ROOT file opened for reading (a context manager).

    keys() lists every key, subdirectories included, as "dir/name", with
    ";cycle" where a name has several cycles (the names `orvane root ls`
    prints); classnames() maps them to their ROOT classes; f[name] reads a
    histogram (name as listed, or "name;cycle", "dir/name"): KeyError when
    there is no such key, orvane.RootFileError when the key is no histogram
    or the file is damaged.

    Names (of keys, histograms, and the file's path) are decoded as the
    file system's names are (os.fsdecode): bytes that are not UTF-8, as
    older writers stored Latin-1 names ("caf\\xe9"), become lone surrogates
    ("caf\\udce9") that f[name] and os.fsencode take back to the same
    bytes. Titles are text: bytes that are not UTF-8 read as U+FFFD.
    """

    def __init__(self, path):
        self._file = _orvane._RootFile(path)
        listed = self._file.keys()
        counts = {}
        for key_path, _, _ in listed:
            counts[key_path] = counts.get(key_path, 0) + 1
        self._classes = {}
        for key_path, cycle, classname in listed:
            name = f"{key_path};{cycle}" if counts[key_path] > 1 else key_path
            self._classes[name] = classname

    @property
    def path(self):
        return self._file.path

    @property
    def closed(self):
        return self._file.closed

    def keys(self):
        return list(self._classes)

    def classnames(self):
        return dict(self._classes)

    def __getitem__(self, name):
        return Histogram(self._file.get(name))

    def __contains__(self, name):
        return name in self._classes

    def __iter__(self):
        return iter(self.keys())

    def __len__(self):
        return len(self._classes)

    def close(self):
        self._file.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        state = "closed" if self.closed else f"{len(self)} keys"
        return f"<orvane.root.File {self.path!r} ({state})>"


def open(path):
    """Opens a ROOT file for reading: FileNotFoundError when it does not
    exist, orvane.RootFileError when it is no readable ROOT file."""
    return File(path)


def _real(values, what):
    """values as float64, refusing what numpy would turn into NaN or a
    number although it is none (None, text, complex numbers, dates)."""
    values = np.asarray(values)
    if values.dtype.kind not in "biuf":
        raise TypeError(f"{what} must be real numbers, not an array of dtype {values.dtype}")
    return values.astype(np.float64, copy=False)


def _edges(edges, what):
    edges = _real(edges, f"{what}: edges")
    if edges.ndim != 1 or edges.size < 2:
        raise ValueError(f"{what}: edges must be a 1-D array of at least 2 values")
    if not np.all(np.isfinite(edges)) or not np.all(np.diff(edges) > 0):
        raise ValueError(f"{what}: edges must be finite and strictly increasing")
    return edges


def _cells(values, edges, what, name):
    """All cells in ROOT's order from values of the regular bins or of all
    cells, for one or two axes."""
    values = _real(values, f"{name}: {what}")
    bins = tuple(e.size - 1 for e in edges)
    if values.shape == bins:
        values = np.pad(values, 1)
    elif values.shape != tuple(n + 2 for n in bins):
        raise ValueError(
            f"{name}: {what} of shape {values.shape} fit neither the {bins} bins of the edges "
            f"nor their {tuple(n + 2 for n in bins)} cells with under- and overflow"
        )
    return np.ascontiguousarray(values.T).ravel()


def _histogram(key, item):
    if not isinstance(key, str):
        raise TypeError(f"histogram names must be str, not {type(key).__name__} ({key!r})")
    if isinstance(item, collections.abc.Mapping):
        axes = [k for k in ("edges", "xedges", "yedges") if k in item]
        if "values" not in item or axes not in (["edges"], ["xedges", "yedges"]):
            raise ValueError(f'{key}: a dict needs "values" and "edges", or "values", "xedges" and "yedges"; '
                             f"found {sorted(item)}")
        edges = [item[k] for k in axes]
        values = item["values"]
        variances = item.get("variances")
        title = item.get("title", "")
        if not isinstance(title, str):
            raise TypeError(f"{key}: the title must be str, not {type(title).__name__}")
    elif isinstance(item, (tuple, list)):
        values, *edges = item
        if len(edges) not in (1, 2):
            raise ValueError(f"{key}: expected (values, edges) or (values, xedges, yedges)")
        variances = None
        title = ""
    else:
        raise TypeError(f"{key}: expected (values, edges), (values, xedges, yedges) or a dict, "
                        f"not {type(item).__name__}")
    edges = [_edges(e, f"{key}: axis {i + 1}") for i, e in enumerate(edges)]
    directory, _, name = key.rpartition("/")
    # ROOT's convention: "title;x-axis title;y-axis title".
    title, *axis_titles = title.split(";")
    axis_titles = (axis_titles + ["", ""])[: len(edges)]
    contents = _cells(values, edges, "values", key)
    sumw2 = np.empty(0) if variances is None else _cells(variances, edges, "variances", key)
    # Names as the file system's bytes (what File decodes them from), titles as UTF-8.
    text = [t.encode("utf-8", "surrogateescape") for t in (title, *axis_titles)]
    return _orvane._HistogramToWrite(os.fsencode(directory), os.fsencode(name), text[0], text[1:], edges, contents,
                                     sumw2)


def write(path, mapping, compression="zlib"):
    """Writes a new ROOT file of TH1D and TH2D histograms that ROOT and
    JSROOT read.

    `mapping` maps names to (values, edges), (values, xedges, yedges) or a
    dict with "values", "edges" (or "xedges" and "yedges") and optionally
    "variances" (kept as the sums of squared weights) and "title" (ROOT's
    "title;x-axis title;y-axis title"). Values are those of the regular bins
    or of all cells (under- and overflow at both ends); 2-D values are
    indexed [ix, iy]. (The y-axis title of a 1-D histogram is not kept.) A name with "/" puts the histogram into that
    directory. `compression`: "zlib" (ROOT's default, level 1), "lzma",
    "lz4", "zstd", "none"/None, or a ROOT setting 100 * algorithm + level.
    """
    if compression is None:
        compression = "none"
    if isinstance(compression, str):
        if compression not in _COMPRESSION:
            raise ValueError(f"compression must be one of {sorted(_COMPRESSION)} or a ROOT setting")
        compression = _COMPRESSION[compression]
    else:
        compression = operator.index(compression)  # a whole number: 101, not 101.5
    if not isinstance(mapping, collections.abc.Mapping):
        raise TypeError(f"mapping must map names to histograms (a dict), not {type(mapping).__name__}")
    histograms = [_histogram(key, item) for key, item in mapping.items()]
    _orvane._write_root(os.fspath(path), histograms, compression)
