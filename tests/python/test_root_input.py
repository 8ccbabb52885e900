# SPDX-License-Identifier: BSD-3-Clause
"""What reaches the ROOT writer and reader from Python: refused with an
exception where C++ would read past a vector (the underscore API too),
written only as deep as the reader reads, and names that are not UTF-8
(Latin-1 key names, file names) read and written back as the bytes they are."""

import os

import numpy as np
import pytest

import orvane
import orvane.root
from orvane import _orvane


def to_write(edges, contents=None, sumw2=(), axis_titles=None, name=b"h"):
    if contents is None:
        contents = np.zeros(int(np.prod([max(len(e) + 1, 0) for e in edges])) if edges else 0)
    if axis_titles is None:
        axis_titles = [b""] * len(edges)
    return _orvane._HistogramToWrite(b"", name, b"", axis_titles, [np.asarray(e, float) for e in edges],
                                     np.asarray(contents, float), np.asarray(sumw2, float))


@pytest.mark.parametrize("arguments", [
    dict(edges=[[]]),                                   # an axis of no edges
    dict(edges=[[0.0]]),                                # one edge: no bin
    dict(edges=[]),                                     # no axis
    dict(edges=[[0, 1], [0, 1], [0, 1]]),               # three axes
    dict(edges=[[0, 1]], axis_titles=[]),               # a title missing
    dict(edges=[[0, np.nan]]),
    dict(edges=[[1, 0]]),
    dict(edges=[[0, 1, 1]]),
    dict(edges=[[0, 1]], contents=[1.0]),               # 3 cells, 1 content
    dict(edges=[[0, 1]], contents=[1.0] * 3, sumw2=[1.0]),
    dict(edges=[[0, 1], []], contents=[]),
])
def test_the_underscore_writer_refuses_what_cxx_cannot_take(arguments):
    with pytest.raises(ValueError):
        to_write(**arguments)


def test_the_underscore_writer_writes_what_it_took(tmp_path):
    path = tmp_path / "h.root"
    _orvane._write_root(os.fspath(path), [to_write([[0, 1, 2]], contents=[0, 1, 2, 0])], 101)
    with orvane.root.open(path) as f:
        assert list(f["h"].values()) == [1, 2]


def nested(depth):
    return "/".join(f"d{k}" for k in range(1, depth + 1)) + "/h"


def test_the_writer_writes_as_deep_as_the_reader_reads(tmp_path):
    path = tmp_path / "deep.root"
    orvane.root.write(path, {nested(64): ([1.0], [0.0, 1.0])})
    with orvane.root.open(path) as f:
        assert f[nested(64)].values().tolist() == [1.0]
    path.write_bytes(b"the old file")
    with pytest.raises(ValueError, match="nested more than 64 deep"):
        orvane.root.write(path, {nested(65): ([1.0], [0.0, 1.0])})
    assert path.read_bytes() == b"the old file"
    assert os.listdir(tmp_path) == ["deep.root"]


def test_latin1_names_read_as_the_file_system_decodes_them_and_titles_with_replacement(tmp_path):
    # Older writers stored Latin-1: b"caf\xe9". Written here from the
    # names os.fsdecode gives for those bytes.
    name, title = os.fsdecode(b"caf\xe9"), "t" + os.fsdecode(b"\xe9") + ";x;y"
    path = tmp_path / "latin1.root"
    orvane.root.write(path, {os.fsdecode(b"r\xe9p") + "/" + name: {"values": [2.0], "edges": [0, 1],
                                                                  "title": title}})
    with orvane.root.open(path) as f:
        key = os.fsdecode(b"r\xe9p/caf\xe9")
        assert key in f.keys()
        h = f[key]
        assert os.fsencode(h.name) == b"caf\xe9"
        assert h.title == "t\ufffd"
        assert h.values().tolist() == [2.0]
        with pytest.raises(KeyError, match="absent"):
            f[os.fsdecode(b"absent\xe9")]
    completed = orvane_root_ls(path)
    assert b"caf\xe9" in completed


def orvane_root_ls(path):
    import subprocess

    from conftest import orvane_tool

    return subprocess.run([orvane_tool(), "root", "ls", os.fspath(path)], capture_output=True, check=True).stdout


def test_file_names_that_are_not_utf8(tmp_path):
    path = os.path.join(os.fsencode(tmp_path), b"h\xe9.root")
    orvane.root.write(path, {"h": ([1.0], [0.0, 1.0])})
    with orvane.root.open(path) as f:
        assert f.path == os.fsdecode(path)
        assert repr(os.fsdecode(b"h\xe9.root"))[1:-1] in repr(f)
        assert f["h"].values().tolist() == [1.0]
    f = orvane.root.open(os.fsdecode(path))
    f.close()
    assert "closed" in repr(f)
    missing = os.path.join(os.fsencode(tmp_path), b"missing\xe9.root")
    with pytest.raises(FileNotFoundError) as raised:
        orvane.root.open(missing)
    assert raised.value.filename == os.fsdecode(missing)
    assert "missing" in str(raised.value)
    with pytest.raises(FileNotFoundError):
        orvane.TankResponse(os.fsdecode(missing))


@pytest.mark.parametrize("name", ["a\x00b", "d\x00/h"])
def test_names_the_reader_cannot_take_are_not_written(tmp_path, name):
    path = tmp_path / "h.root"
    with pytest.raises(ValueError, match="null byte|bad directory name"):
        orvane.root.write(path, {name: ([1.0], [0.0, 1.0])})
    assert not path.exists()


def test_models_from_files_whose_names_are_not_utf8(tmp_path, examples):
    import shutil

    config = os.path.join(os.fsencode(tmp_path), b"s\xe9.xml")
    shutil.copy(os.fsencode(examples / "SimpleTankResponse.xml"), config)
    data = os.path.join(os.fsencode(tmp_path), b"t\xe9")
    shutil.copytree(os.fsencode(examples / "TabulatedTankSimulator"), data)
    tank = orvane.TankResponse(config)
    assert repr(tank) == f"<orvane.TankResponse SimpleTankResponse from {os.fsdecode(tmp_path)}/s\\xe9.xml>"
    simulator = orvane.TankSimulator(os.fsdecode(data))
    assert simulator.data_dir == os.fsdecode(data) and "t\\xe9" in repr(simulator)
