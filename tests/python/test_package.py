# SPDX-License-Identifier: BSD-3-Clause
"""The package as a whole: version, units, the exception classes."""

import math
import os
import pathlib
import re
import subprocess
import sys

import pytest

import orvane
import orvane.units as units

from conftest import run_orvane


def test_version_is_the_tools():
    assert run_orvane("--version").stdout.split() == ["orvane", orvane.__version__]


def test_one_version_in_the_header_the_cmake_package_pkg_config_and_the_changelog():
    build = pathlib.Path(os.environ["ORVANE_BUILD_DIR"])
    header = (build / "include" / "OrvaneTools" / "Version.h").read_text()
    macros = dict(re.findall(r"^#define ORVANETOOLS_VERSION_(\w+) (\S+)$", header, re.M))
    major, minor, patch = (int(macros[part]) for part in ("MAJOR", "MINOR", "PATCH"))
    assert macros["STRING"] == f'"{orvane.__version__}"' == f'"{major}.{minor}.{patch}"'
    assert "#include <OrvaneTools/Version.h>" in (build / "include" / "OrvaneTools.h").read_text()

    cmake_package = (build / "OrvaneToolsConfigVersion.cmake").read_text()
    assert f'set(PACKAGE_VERSION "{orvane.__version__}")' in cmake_package
    pkg_config = (build / "OrvaneTools.pc").read_text()
    assert f"\nVersion: {orvane.__version__}\n" in pkg_config
    # The newest section of the changelog is the version being built.
    changelog = (pathlib.Path(os.environ["ORVANE_SOURCE_DIR"]) / "CHANGELOG.md").read_text()
    assert re.search(r"^## \[([^]]+)\]", changelog, re.M).group(1) == orvane.__version__


def test_units_are_the_frameworks():
    expected = {"m": 1, "cm": 0.01, "mm": 0.001, "km": 1000, "ns": 1, "s": 1e9, "eV": 1, "keV": 1e3, "MeV": 1e6,
                "GeV": 1e9, "TeV": 1e12, "PeV": 1e15, "EeV": 1e18, "rad": 1, "deg": math.pi / 180,
                "degree": math.pi / 180}
    assert {name: getattr(units, name) for name in expected} == expected
    assert sorted(units.__all__) == sorted(expected)
    assert orvane.units is units


def test_errors_form_one_hierarchy():
    assert issubclass(orvane.Error, Exception) and not issubclass(orvane.Error, RuntimeError)
    for name in ("InvalidConfigurationError", "NoDataForModelError", "NonExistentComponentError", "XMLParseError",
                 "RootFileError"):
        error = getattr(orvane, name)
        assert issubclass(error, orvane.Error) and error.__module__ == "orvane", name
    assert orvane.TankResponse.__module__ == "orvane"
    assert "broadcast" in orvane.TankResponse.__doc__


def test_imports_from_any_folder(tmp_path):
    # The build tree's package finds its libraries without LD_LIBRARY_PATH.
    environment = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    completed = subprocess.run([sys.executable, "-c", "import orvane; print(orvane.__file__)"], cwd=tmp_path,
                               env=environment, capture_output=True, text=True, check=True)
    assert completed.stdout.strip() == orvane.__file__


@pytest.mark.parametrize("call", [
    lambda: orvane.TankResponse(42),
    lambda: orvane.EMComponent(None),
    lambda: orvane.root.open(3.5),
])
def test_wrong_argument_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


def test_shower_plane_geometry():
    from orvane.geometry import psi_perpendicular, r_perpendicular
    from orvane.units import deg

    x = [1000.0, 0.0, 0.0]
    y = [0.0, 1000.0, 0.0]
    assert r_perpendicular(x, y, 60 * deg, 0.0).tolist() == pytest.approx([500, 1000, 0], abs=1e-9)
    assert psi_perpendicular(x, y, 60 * deg, 0.0).tolist() == pytest.approx([0, math.pi / 2, 0], abs=1e-12)
    assert r_perpendicular(300.0, 400.0, 0.0, 1.1) == pytest.approx(500, rel=1e-15)


def test_paths_that_are_no_file_are_os_errors_of_their_kind(tmp_path):
    with pytest.raises(IsADirectoryError) as raised:
        orvane.TankResponse(tmp_path)
    assert raised.value.filename == str(tmp_path) and "configuration file" in str(raised.value)
    with pytest.raises(IsADirectoryError):
        orvane.root.open(tmp_path)
    (tmp_path / "file").write_text("")
    with pytest.raises(NotADirectoryError) as raised:
        orvane.TankSimulator(tmp_path / "file")
    assert raised.value.filename == str(tmp_path / "file")
    # A FIFO would block the reader for ever.
    os.mkfifo(tmp_path / "fifo")
    for make in (orvane.TankResponse, orvane.EMComponent, orvane.root.open):
        with pytest.raises(OSError, match="Not a regular file") as raised:
            make(tmp_path / "fifo")
        assert raised.value.filename == str(tmp_path / "fifo")
    # A NUL would cut the name short in C: it must not open another file.
    (tmp_path / "a").write_text("<SimpleTankResponse/>")
    for make in (orvane.TankResponse, orvane.MuonProfile, orvane.root.open):
        with pytest.raises(ValueError, match="embedded null byte"):
            make(str(tmp_path / "a") + "\0.xml")


def test_a_file_name_that_is_no_utf8_is_opened_as_bytes(tmp_path, examples):
    name = tmp_path / "simple-\udcff.xml"  # byte 0xff, as os.fsdecode gives it
    name.write_bytes((examples / "SimpleTankResponse.xml").read_bytes())
    assert orvane.TankResponse(name).name == "SimpleTankResponse"
    assert orvane.TankResponse(os.fsencode(name)).mean(1.2, 1000.0, 1) > 0


def test_a_value_cpp_cannot_take_is_a_type_error_not_a_runtime_error():
    import orvane.reco as reco

    events = [reco.Event(theta=1.2, phi=0.0, core=(0.0, 0.0), stations=[], n19_true=1.0)]
    with pytest.raises(TypeError) as raised:
        reco.closure(events, [reco.Fit("one", 0.1, 0.0, 3, True)])  # pybind11 raised it as RuntimeError
    assert not isinstance(raised.value, RuntimeError)
