# SPDX-License-Identifier: BSD-3-Clause
"""orvane.root: real ROOT files against what JSROOT read from them, the
write -> read round trip, and damaged files."""

import json
import os
import subprocess

import numpy as np
import pytest

import orvane

from conftest import SOURCE_DIR, orvane_json

REAL_FILES = SOURCE_DIR / "tests" / "data" / "rootfiles"
EXPECTED = json.loads((REAL_FILES / "expected.json").read_text())
HISTOGRAM_CLASSES = {"TH1D", "TH1F", "TH2D", "TH2F"}


def root_order(values):
    """All cells of values(flow=True) in ROOT's cell order (ix + (nx + 2) iy)."""
    return np.ascontiguousarray(values.T).ravel()


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_real_files_read_as_jsroot_reads_them(name):
    expected = EXPECTED[name]
    with orvane.root.open(REAL_FILES / name) as f:
        keys = [k for k in expected["keys"] if k["name"] != "StreamerInfo"]
        assert f.keys() == [k["name"] for k in keys]
        assert f.classnames() == {k["name"]: k["className"] for k in keys}
        for key in keys:
            if key["className"] not in HISTOGRAM_CLASSES:
                continue
            h = f[key["name"]]
            assert (h.name, h.title, h.classname) == (key["name"], key["title"], key["className"])
            np.testing.assert_array_equal(root_order(h.values(flow=True)), key["contents"])
            for axis, want in zip(h.axes, [key["xaxis"], key.get("yaxis")]):
                assert axis.nbins == want["nbins"]
                if want["edges"]:
                    np.testing.assert_array_equal(axis.edges, want["edges"])
                assert (axis.edges[0], axis.edges[-1]) == pytest.approx((want["xmin"], want["xmax"]), abs=0)
            for stored in ("entries", "sumw", "sumw2", "sumwx", "sumwx2", "sumwy", "sumwy2", "sumwxy"):
                if "t" + stored in key:
                    assert getattr(h, stored) == key["t" + stored], stored


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_histograms_equal_the_tool(name):
    path = REAL_FILES / name
    with orvane.root.open(path) as f:
        for key, kind in f.classnames().items():
            if kind not in HISTOGRAM_CLASSES:
                continue
            dump = orvane_json("root", "dump", path, key)
            h = f[key]
            mean = h.mean if h.ndim == 1 else h.mean[0]
            std = h.std if h.ndim == 1 else h.std[0]
            assert (mean, std) == (dump["mean"], dump["rms"])
            values, *edges = h.to_numpy()
            assert values.shape == tuple(a.nbins for a in h.axes)
            np.testing.assert_array_equal(values, h.values())
            for axis, e in zip(h.axes, edges):
                # ROOT's widths and centres, which need not be the edges' own to the bit.
                np.testing.assert_allclose(axis.widths, np.diff(e), rtol=1e-12)
                assert np.all((e[:-1] < axis.centers) & (axis.centers < e[1:]))
            assert h.variances().shape == values.shape


def plottable_edges(axis):
    """An axis's edges as Unified Histogram Interface code (mplhep) gets
    them: from the (lower, upper) pairs of its bins alone."""
    pairs = np.array([axis[i] for i in range(len(axis))])
    return np.append(pairs[:, 0], pairs[-1, 1])


@pytest.mark.parametrize("name", sorted(EXPECTED))
def test_histograms_follow_the_unified_histogram_interface(name):
    with orvane.root.open(REAL_FILES / name) as f:
        for key, classname in f.classnames().items():
            if classname not in HISTOGRAM_CLASSES:
                continue
            h = f[key]
            assert (h.kind, h.classname) == ("COUNT", classname)
            values, variances, counts = h.values(), h.variances(), h.counts()
            assert values.shape == variances.shape == counts.shape == tuple(len(a) for a in h.axes)
            weighted = not np.array_equal(h.variances(flow=True), np.abs(h.values(flow=True)))
            if weighted:  # ROOT kept the squared weights: effective counts
                with np.errstate(divide="ignore", invalid="ignore"):
                    np.testing.assert_allclose(counts, np.where(variances > 0, values**2 / variances, 0), rtol=1e-15)
            else:
                np.testing.assert_array_equal(counts, values)
            for axis in h.axes:
                assert (axis.traits.circular, axis.traits.discrete) == (False, False)
                np.testing.assert_array_equal(plottable_edges(axis), axis.edges)
                assert list(axis) == [axis[i] for i in range(len(axis))]
                assert axis[-1] == axis[len(axis) - 1] and axis.label == axis.title
                with pytest.raises(IndexError):
                    axis[len(axis)]
            flow_values, *flow_edges = h.to_numpy(flow=True)
            np.testing.assert_array_equal(flow_values, h.values(flow=True))
            for dimension, (axis, edges) in enumerate(zip(h.axes, flow_edges)):
                np.testing.assert_array_equal(edges, np.concatenate(([-np.inf], axis.edges, [np.inf])))
                assert edges.size == flow_values.shape[dimension] + 1


def test_cycles_and_subdirectories_have_the_names_the_tool_lists(tmp_path):
    subprocess.run([os.environ["ORVANE_ROOT_FIXTURES"], str(tmp_path)], check=True)
    path = tmp_path / "writer-1.root"
    listed = orvane_json("root", "ls", path)
    with orvane.root.open(path) as f:
        keys = f.keys()
        assert keys == ["p60_1", "weighted", "variable;1", "variable;2", "density_60_0", "uneven", "muons",
                        "muons/zenith62", "muons/zenith62/p62_1"]
        assert [k.split(";")[0] for k in keys] == [e["name"] for e in listed if e["name"] != "StreamerInfo"]
        assert f.classnames()["muons/zenith62"] == "TDirectoryFile"
        written = json.loads((tmp_path / "writer-1.json").read_text())
        for want in written["keys"] + written["subdirectoryKeys"]:
            name = want.get("path", want["name"]) + f";{want['cycle']}"
            h = f[name]
            np.testing.assert_array_equal(root_order(h.values(flow=True)), want["contents"])
            if want["sumw2"]:
                np.testing.assert_array_equal(root_order(h.variances(flow=True)), want["sumw2"])
        assert f["variable"].values()[3] == 42  # the highest cycle
        with pytest.raises(orvane.RootFileError, match="of class TDirectoryFile"):
            f["muons"]
        with pytest.raises(KeyError):
            f["absent"]
    assert f.closed
    with pytest.raises(ValueError, match="closed"):
        f["p60_1"]


def test_write_then_read_round_trip(tmp_path):
    rng = np.random.default_rng(5)
    counts, edges = np.histogram(rng.normal(3, 1, 1000), bins=40, range=(0, 8))
    variable = np.array([0.0, 0.5, 1.5, 4.0, 10.0])
    flow = np.array([7.0, 1, 2, 3, 4, 9])
    grid = rng.uniform(0, 5, (6, 4))
    xedges, yedges = np.linspace(-3000, 3000, 7), np.array([0.0, 1.0, 3.0, 7.0, 15.0])
    mapping = {
        "pdf_n1": (counts, edges),
        "variable": {"values": [1.0, 2.0, 3.0, 4.0], "edges": variable, "variances": [0.5, 1, 1.5, 2],
                     "title": "signal;S [VEM];density [1/VEM]"},
        "with_flow": (flow, [0, 1, 2, 3, 4.5]),
        "maps/theta70/nmu": (grid, xedges, yedges),
        "flow2d": {"values": np.arange(16.0).reshape(4, 4), "xedges": [0, 1, 2], "yedges": [5, 6, 7]},
    }
    for compression in ("zlib", None, "lzma", "lz4", "zstd", 505):
        path = tmp_path / f"round-{compression}.root"
        orvane.root.write(path, mapping, compression=compression)
        with orvane.root.open(path) as f:
            assert f.keys() == ["pdf_n1", "variable", "with_flow", "maps", "maps/theta70", "maps/theta70/nmu",
                                "flow2d"]
            values, back_edges = f["pdf_n1"].to_numpy()
            np.testing.assert_array_equal(values, counts)
            np.testing.assert_array_equal(back_edges, edges)
            assert f["pdf_n1"].classname == "TH1D"
            v = f["variable"]
            np.testing.assert_array_equal(v.axes[0].edges, variable)
            np.testing.assert_array_equal(v.variances(), [0.5, 1, 1.5, 2])
            assert (v.title, v.axes[0].title, v.axes[0].centers[1]) == ("signal", "S [VEM]", 1.0)
            assert v.mean == pytest.approx(np.average(v.axes[0].centers, weights=[1, 2, 3, 4]), rel=1e-15)
            np.testing.assert_array_equal(f["with_flow"].values(flow=True), flow)
            m = f["maps/theta70/nmu"]
            assert m.classname == "TH2D"
            values, back_x, back_y = m.to_numpy()
            np.testing.assert_array_equal(values, grid)
            np.testing.assert_array_equal(back_x, xedges)
            np.testing.assert_array_equal(back_y, yedges)
            np.testing.assert_array_equal(m.variances(), grid)  # no squared weights kept: |content|
            np.testing.assert_array_equal(f["flow2d"].values(flow=True), np.arange(16.0).reshape(4, 4))
            np.testing.assert_array_equal(f["flow2d"].values(), [[5, 6], [9, 10]])
        dumped = orvane_json("root", "dump", path, "maps/theta70/nmu")
        np.testing.assert_array_equal(dumped["contents"], root_order(np.pad(grid, 1)))


BAD_WRITES = [
    ({"h": ([1, 2, 3], [0, 1, 2])}, ValueError, "fit neither"),
    ({"h": ([1, 2], [0, 2, 1])}, ValueError, "strictly increasing"),
    ({"h": ([1], [0, np.inf])}, ValueError, "finite"),
    ({"h": ([1, 2],)}, ValueError, "expected"),
    ({"h": {"values": [[1]], "xedges": [0, 1], "yedges": [0, 1], "variances": [1, 2]}}, ValueError, "variances"),
    ({"a;b": ([1], [0, 1])}, ValueError, ""),
    ({"dir//h": ([1], [0, 1])}, ValueError, ""),
    # numpy would read these as numbers (or NaN); a histogram must not.
    ({"h": (["1", "2"], [0, 1, 2])}, TypeError, "h: values must be real numbers"),
    ({"h": ([1, None], [0, 1, 2])}, TypeError, "h: values must be real numbers"),
    ({"h": ([1j, 2], [0, 1, 2])}, TypeError, "complex"),
    ({"h": ([1, 2], ["0", "1", "2"])}, TypeError, "edges must be real numbers"),
    ({"h": {"values": [1], "edges": [0, 1], "variances": [None]}}, TypeError, "variances must be real numbers"),
    ({"h": {"values": [[1]], "xedges": [0, 1]}}, ValueError, "a dict needs"),
    ({"h": {"edges": [0, 1]}}, ValueError, "a dict needs"),
    ({"h": {"values": [1], "edges": [0, 1], "title": 5}}, TypeError, "title must be str"),
    ({"h": np.ones(3)}, TypeError, "expected \\(values, edges\\)"),
    ({3: ([1], [0, 1])}, TypeError, "names must be str"),
]


@pytest.mark.parametrize("mapping,error,message", BAD_WRITES)
def test_bad_histograms_are_refused(tmp_path, mapping, error, message):
    with pytest.raises(error, match=message):
        orvane.root.write(tmp_path / "bad.root", mapping)
    with pytest.raises(ValueError, match="compression"):
        orvane.root.write(tmp_path / "bad.root", {"h": ([1], [0, 1])}, compression="gzip")
    with pytest.raises(TypeError):
        orvane.root.write(tmp_path / "bad.root", {"h": ([1], [0, 1])}, compression=101.5)
    with pytest.raises(TypeError, match="mapping must map names"):
        orvane.root.write(tmp_path / "bad.root", [("h", ([1], [0, 1]))])


def test_missing_and_damaged_files(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        orvane.root.open(tmp_path / "absent.root")
    assert raised.value.filename == str(tmp_path / "absent.root")
    (tmp_path / "text.root").write_text("not a ROOT file")
    with pytest.raises(orvane.RootFileError, match="text.root"):
        orvane.root.open(tmp_path / "text.root")
    good = (REAL_FILES / "gauss-h1.root").read_bytes()
    for cut in (50, len(good) // 2, len(good) - 10):
        (tmp_path / "cut.root").write_bytes(good[:cut])
        with pytest.raises(orvane.RootFileError):
            with orvane.root.open(tmp_path / "cut.root") as f:
                for key in f.keys():
                    f[key]
    with pytest.raises(orvane.RootFileError):
        orvane.root.write(tmp_path / "no" / "folder.root", {"h": ([1], [0, 1])})


def test_objects_that_are_no_histograms_are_named():
    path = REAL_FILES / "uproot-hepdata-example.root"
    with orvane.root.open(path) as f:
        assert f.classnames()["hprof"] == "TProfile"
        for name, kind in (("hprof", "TProfile"), ("ntuple", "TNtuple")):
            with pytest.raises(orvane.RootFileError, match=f"key '{name}' is of class {kind}, not a histogram"):
                f[name]
        with pytest.raises(TypeError):
            f[3]


@pytest.mark.parametrize("edges,contents,titles,message", [
    ([np.empty(0)], np.zeros(1), [""], "an axis needs 2 to 2\\^30 \\+ 1 edges, not 0"),
    ([np.array([0.0])], np.zeros(2), [""], "an axis needs 2 to 2\\^30 \\+ 1 edges, not 1"),
    ([np.array([0.0, 1.0])], np.zeros(2), [""], "3 cells .* need as many contents, not 2"),
    ([np.array([0.0, 1.0])], np.zeros(3), [], "1 axis titles are needed, not 0"),
    ([], np.zeros(3), [], "1 or 2 axes are needed, not 0"),
])
def test_the_underscore_writer_refuses_histograms_that_do_not_hold_together(tmp_path, edges, contents, titles,
                                                                             message):
    from orvane import _orvane
    with pytest.raises(ValueError, match=message):
        histogram = _orvane._HistogramToWrite("", "h", "", titles, edges, contents, np.empty(0))
        _orvane._write_root(str(tmp_path / "h.root"), [histogram], 101)
    assert not (tmp_path / "h.root").exists()
    assert not (tmp_path / "h.root").exists()
