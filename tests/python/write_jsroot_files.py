# SPDX-License-Identifier: BSD-3-Clause
"""Writes ROOT files with orvane.root.write, in several compressions, and
beside each a JSON file of every value written, in the form that
tests/RootIO/JsrootCheck.mjs compares with what JSROOT reads.

Usage: python3 write_jsroot_files.py <output folder>
"""

import json
import pathlib
import sys

import numpy as np

import orvane


def axis(edges, uniform):
    edges = [float(e) for e in edges]
    return {"nbins": len(edges) - 1, "xmin": edges[0], "xmax": edges[-1], "edges": [] if uniform else edges}


def cells(values):
    """All cells in ROOT's order, under- and overflow 0."""
    return np.ascontiguousarray(np.pad(np.asarray(values, dtype=float), 1).T).ravel().tolist()


def main(folder):
    folder = pathlib.Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    rng = np.random.default_rng(3)
    counts, edges = np.histogram(rng.normal(1.2, 0.6, 4000), bins=32, range=(0, 4))  # edges k/8: equal bins
    variable = np.array([0.0, 0.1, 0.3, 1.0, 1e3])
    weights = np.array([1.5, -2.25, 1.0 / 3.0, 7.0])
    grid = rng.uniform(0, 30, (5, 4))
    xedges, yedges = np.linspace(-2000, 2000, 6), np.array([-1.0, 0.0, 2.0, 5.0, 6.0])
    mapping = {
        "pdf_n1": (counts, edges),
        "weighted": {"values": weights, "edges": variable, "variances": weights ** 2, "title": "weighted;S [VEM];"},
        "nmu_map": {"values": grid, "xedges": xedges, "yedges": yedges, "title": "muons"},
        "maps/theta70/nmu": (grid * 2, xedges, yedges),
    }
    keys = [
        {"name": "pdf_n1", "cycle": 1, "className": "TH1D", "title": "", "xaxis": axis(edges, True),
         "contents": cells(counts), "sumw2": []},
        {"name": "weighted", "cycle": 1, "className": "TH1D", "title": "weighted", "xaxis": axis(variable, False),
         "contents": cells(weights), "sumw2": cells(weights ** 2)},
        {"name": "nmu_map", "cycle": 1, "className": "TH2D", "title": "muons", "xaxis": axis(xedges, True),
         "yaxis": axis(yedges, False), "contents": cells(grid), "sumw2": []},
    ]
    deep = {"name": "nmu", "path": "maps/theta70/nmu", "cycle": 1, "className": "TH2D", "title": "",
            "xaxis": axis(xedges, True), "yaxis": axis(yedges, False), "contents": cells(grid * 2), "sumw2": []}
    # zstd is left out: JSROOT's zstd module fails under node even on ROOT's own files.
    for compression in (0, 1, 101, 207, 404):
        orvane.root.write(folder / f"python-{compression}.root", mapping, compression=compression)
        (folder / f"python-{compression}.json").write_text(
            json.dumps({"compression": compression, "keys": keys, "subdirectoryKeys": [deep]}))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: write_jsroot_files.py <output folder>")
    main(sys.argv[1])
