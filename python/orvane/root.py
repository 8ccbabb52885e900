# SPDX-License-Identifier: BSD-3-Clause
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

Histograms follow the scikit-hep Unified Histogram Interface, so that code
written for hist, boost-histogram, uproot or mplhep takes them: `kind`
"COUNT", values(), variances(), counts(), `axes` with edges, centers,
widths and traits, and to_numpy(flow=...); `classname` is the ROOT class.
"""

from __future__ import annotations

import collections.abc
import operator
import os
from typing import Any, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

import numpy as np
from numpy.typing import ArrayLike, NDArray

from . import _orvane

__all__ = ["Axis", "AxisTraits", "File", "Histogram", "open", "write"]

_COMPRESSION = {"none": 0, "zlib": 101, "lzma": 207, "lz4": 404, "zstd": 505}

_Floats = NDArray[np.float64]
_Path = Union[str, "os.PathLike[str]"]


class AxisTraits:
    """What the Unified Histogram Interface asks of an axis besides its
    bins: ROOT's axes are neither circular nor discrete."""

    __slots__ = ()
    circular = False
    discrete = False

    def __repr__(self) -> str:
        return "AxisTraits(circular=False, discrete=False)"


class Axis:
    """One axis of a histogram: `nbins` regular bins (also len(axis)) with
    `edges` (nbins + 1), `centers` and `widths` as ROOT computes them, and
    the axis `title` (also `label`). axis[i] is the bin (lower, upper) edge
    pair and iterating yields every bin's pair, as the Unified Histogram
    Interface's axes do."""

    traits = AxisTraits()

    def __init__(self, data: Mapping[str, Any]) -> None:
        self.nbins: int = data["nbins"]
        self.edges: _Floats = data["edges"]
        self.centers: _Floats = data["centers"]
        self.widths: _Floats = data["widths"]
        self.title: str = data["title"]

    @property
    def label(self) -> str:
        return self.title

    def __len__(self) -> int:
        return self.nbins

    def __getitem__(self, index: int) -> Tuple[float, float]:
        if not -self.nbins <= index < self.nbins:
            raise IndexError(f"bin {index} of an axis of {self.nbins} bins")
        index %= self.nbins
        return float(self.edges[index]), float(self.edges[index + 1])

    def __iter__(self) -> Iterator[Tuple[float, float]]:
        return (self[i] for i in range(self.nbins))

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Axis):
            return NotImplemented
        return bool(np.array_equal(self.edges, other.edges)) and self.title == other.title

    __hash__ = None  # type: ignore[assignment]

    def __repr__(self) -> str:
        return f"<orvane.root.Axis {self.nbins} bins from {self.edges[0]:g} to {self.edges[-1]:g}>"


class Histogram:
    """A histogram read from a ROOT file.

    `name`, `title`, `classname` (the ROOT class: "TH1D", "TH1F", "TH2D",
    "TH2F"), `kind` ("COUNT": the Unified Histogram Interface's storage
    kind), `axes` (one or two Axis objects), the stored sums `entries`,
    `sumw`, `sumw2`, `sumwx`, `sumwx2` (2-D also `sumwy`, `sumwy2`,
    `sumwxy`), and `mean` and `std` as ROOT reports them from those sums
    (2-D: tuples (x, y)).
    """

    kind = "COUNT"

    def __init__(self, data: Mapping[str, Any]) -> None:
        self.name: str = data["name"]
        self.title: str = data["title"]
        self.classname: str = data["kind"]
        self.axes: Tuple[Axis, ...] = tuple(Axis(a) for a in data["axes"])
        self.entries: float = data["entries"]
        self.sumw: float = data["sumw"]
        self.sumw2: float = data["sumw2_total"]
        self.sumwx: float = data["sumwx"]
        self.sumwx2: float = data["sumwx2"]
        if self.ndim == 2:
            self.sumwy: float = data["sumwy"]
            self.sumwy2: float = data["sumwy2"]
            self.sumwxy: float = data["sumwxy"]
        self.mean: Union[float, Tuple[float, float]] = data["mean"]
        self.std: Union[float, Tuple[float, float]] = data["std"]
        self._contents: _Floats = data["contents"]
        self._cell_sumw2: _Floats = data["sumw2"]

    @property
    def ndim(self) -> int:
        return len(self.axes)

    def _cells(self, cells: _Floats, flow: bool) -> _Floats:
        if self.ndim == 1:
            values = cells.copy()
        else:
            nx, ny = (a.nbins for a in self.axes)
            # ROOT's cell of (ix, iy) is ix + (nx + 2) iy.
            values = cells.reshape(ny + 2, nx + 2).T.copy()
        if not flow:
            values = values[(slice(1, -1),) * self.ndim]
        return values

    def values(self, flow: bool = False) -> _Floats:
        """Bin contents: shape (nx,) or (nx, ny), indexed [ix, iy]; with
        flow=True (nx + 2,) or (nx + 2, ny + 2), under- and overflow first and last."""
        return self._cells(self._contents, flow)

    def variances(self, flow: bool = False) -> _Floats:
        """The squared errors ROOT reports: the sums of squared weights when
        the histogram keeps them, else the absolute contents. Shaped as values()."""
        if self._cell_sumw2.size:
            return self._cells(self._cell_sumw2, flow)
        return np.abs(self._cells(self._contents, flow))

    def counts(self, flow: bool = False) -> _Floats:
        """The number of entries each bin stands for: the contents of an
        unweighted histogram; of a weighted one (ROOT kept the sums of
        squared weights) the effective counts values² / variances, 0 where
        a bin has no variance. Shaped as values()."""
        values = self.values(flow)
        if not self._cell_sumw2.size:
            return values
        variances = self.variances(flow)
        counts: _Floats = np.divide(values * values, variances, out=np.zeros_like(values), where=variances != 0)
        return counts

    def to_numpy(self, flow: bool = False) -> Tuple[_Floats, ...]:
        """(values, edges) or (values, xedges, yedges), as numpy.histogram
        and numpy.histogram2d return them; with flow=True the values of
        every cell and edges that begin with -inf and end with +inf, the
        under- and overflow bins' outer edges."""
        edges = [a.edges.copy() for a in self.axes]
        if flow:
            outer = np.array([np.inf])
            edges = [np.concatenate((-outer, e, outer)) for e in edges]
        return (self.values(flow), *edges)

    def __repr__(self) -> str:
        shape = " x ".join(str(a.nbins) for a in self.axes)
        return f"<orvane.root.Histogram {self.classname} {self.name!r} {shape} bins>"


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

    def __init__(self, path: _Path) -> None:
        self._file = _orvane._RootFile(path)
        listed = self._file.keys()
        counts: Dict[str, int] = {}
        for key_path, _, _ in listed:
            counts[key_path] = counts.get(key_path, 0) + 1
        self._classes: Dict[str, str] = {}
        for key_path, cycle, classname in listed:
            name = f"{key_path};{cycle}" if counts[key_path] > 1 else key_path
            self._classes[name] = classname

    @property
    def path(self) -> str:
        return self._file.path

    @property
    def closed(self) -> bool:
        return self._file.closed

    def keys(self) -> List[str]:
        return list(self._classes)

    def classnames(self) -> Dict[str, str]:
        return dict(self._classes)

    def __getitem__(self, name: str) -> Histogram:
        return Histogram(self._file.get(name))

    def __contains__(self, name: object) -> bool:
        return name in self._classes

    def __iter__(self) -> Iterator[str]:
        return iter(self.keys())

    def __len__(self) -> int:
        return len(self._classes)

    def close(self) -> None:
        self._file.close()

    def __enter__(self) -> File:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "closed" if self.closed else f"{len(self)} keys"
        return f"<orvane.root.File {self.path!r} ({state})>"


def open(path: _Path) -> File:
    """Opens a ROOT file for reading: FileNotFoundError when it does not
    exist, orvane.RootFileError when it is no readable ROOT file."""
    return File(path)


def _real(values: ArrayLike, what: str) -> _Floats:
    """values as float64, refusing what numpy would turn into NaN or a
    number although it is none (None, text, complex numbers, dates)."""
    array = np.asarray(values)
    if array.dtype.kind not in "biuf":
        raise TypeError(f"{what} must be real numbers, not an array of dtype {array.dtype}")
    return array.astype(np.float64, copy=False)


def _edges(given: ArrayLike, what: str) -> _Floats:
    edges = _real(given, f"{what}: edges")
    if edges.ndim != 1 or edges.size < 2:
        raise ValueError(f"{what}: edges must be a 1-D array of at least 2 values")
    if not np.all(np.isfinite(edges)) or not np.all(np.diff(edges) > 0):
        raise ValueError(f"{what}: edges must be finite and strictly increasing")
    return edges


def _cells(given: ArrayLike, edges: Sequence[_Floats], what: str, name: str) -> _Floats:
    """All cells in ROOT's order from values of the regular bins or of all
    cells, for one or two axes."""
    values = _real(given, f"{name}: {what}")
    bins = tuple(e.size - 1 for e in edges)
    if values.shape == bins:
        values = np.pad(values, 1)
    elif values.shape != tuple(n + 2 for n in bins):
        raise ValueError(
            f"{name}: {what} of shape {values.shape} fit neither the {bins} bins of the edges "
            f"nor their {tuple(n + 2 for n in bins)} cells with under- and overflow"
        )
    return np.ascontiguousarray(values.T).ravel()


def _histogram(key: object, item: object) -> _orvane._HistogramToWrite:
    if not isinstance(key, str):
        raise TypeError(f"histogram names must be str, not {type(key).__name__} ({key!r})")
    if isinstance(item, collections.abc.Mapping):
        axes = [k for k in ("edges", "xedges", "yedges") if k in item]
        if "values" not in item or axes not in (["edges"], ["xedges", "yedges"]):
            raise ValueError(f'{key}: a dict needs "values" and "edges", or "values", "xedges" and "yedges"; '
                             f"found {sorted(item)}")
        given: List[Any] = [item[k] for k in axes]
        values = item["values"]
        variances = item.get("variances")
        title = item.get("title", "")
        if not isinstance(title, str):
            raise TypeError(f"{key}: the title must be str, not {type(title).__name__}")
    elif isinstance(item, (tuple, list)):
        values, *given = item
        if len(given) not in (1, 2):
            raise ValueError(f"{key}: expected (values, edges) or (values, xedges, yedges)")
        variances = None
        title = ""
    else:
        raise TypeError(f"{key}: expected (values, edges), (values, xedges, yedges) or a dict, "
                        f"not {type(item).__name__}")
    edges = [_edges(e, f"{key}: axis {i + 1}") for i, e in enumerate(given)]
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


def write(path: _Path, mapping: Mapping[str, Any], compression: Union[str, int, None] = "zlib") -> None:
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
