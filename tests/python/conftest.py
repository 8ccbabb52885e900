# SPDX-License-Identifier: BSD-3-Clause
"""Shared pieces of the tests of the Python package orvane.

CTest runs them with PYTHONPATH set to the build tree's copy of the package
and the environment variables ORVANE_EXE (the orvane tool, whose --json
output the package must reproduce), ORVANE_SOURCE_DIR (the examples) and
ORVANE_ROOT_FIXTURES (the program that writes the RootIO test files).
Every test writes only into its own temporary folder (pytest's tmp_path).
"""

import json
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("ORVANE_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE_DIR / "examples"


def pytest_configure(config):
    # A folder of this process's own for pytest's tmp_path (and matplotlib's
    # cache), removed when the session ends: test processes that ctest runs
    # side by side never share one, and nothing is left behind.
    if not config.option.basetemp:
        config._orvane_temporary = tempfile.mkdtemp(prefix="orvane-pytest-")
        config.option.basetemp = os.path.join(config._orvane_temporary, "tmp")
        os.environ.setdefault("MPLCONFIGDIR", os.path.join(config._orvane_temporary, "matplotlib"))


def pytest_unconfigure(config):
    temporary = getattr(config, "_orvane_temporary", None)
    if temporary:
        shutil.rmtree(temporary, ignore_errors=True)


def orvane_tool():
    exe = os.environ.get("ORVANE_EXE")
    if not exe:
        pytest.fail("ORVANE_EXE is not set: run the tests through ctest")
    return exe


def run_orvane(*arguments, check=True):
    """The orvane tool's completed process (text output)."""
    completed = subprocess.run(
        [orvane_tool(), *map(str, arguments)], capture_output=True, text=True, check=False
    )
    if check and completed.returncode != 0:
        pytest.fail(f"orvane {' '.join(map(str, arguments))} failed: {completed.stderr}")
    return completed


def orvane_json(*arguments):
    """What `orvane ... --json` prints, parsed."""
    return json.loads(run_orvane(*arguments, "--json").stdout)


@pytest.fixture
def examples():
    return EXAMPLES


@pytest.fixture(scope="session")
def ondrel_inter_data(tmp_path_factory):
    """A folder with the interpolated model's configurations and a small
    set of its data (generated, never committed), made once per session."""
    folder = tmp_path_factory.mktemp("ondrel-inter")
    run_orvane("make-example", "ondrel-inter", "-o", folder, "--tracks", 60)
    for name in ("OndrelInterTankResponse.xml", "OndrelInterTankResponseSim.xml"):
        shutil.copy(EXAMPLES / "OndrelInterTankResponse" / name, folder / name)
    return folder


@pytest.fixture(autouse=True)
def _own_working_directory(tmp_path, monkeypatch):
    # Anything a test writes by a relative name lands in its own folder.
    monkeypatch.chdir(tmp_path)
