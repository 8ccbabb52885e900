# SPDX-License-Identifier: BSD-3-Clause
"""What the library prints while it works (progress dots, the simulator's
messages) reaches a Python program's standard error by default, never its
standard output; "quiet" drops it and "stdout" leaves it where the library
prints it for its C++ callers."""

import subprocess
import sys

import pytest

import orvane

from conftest import EXAMPLES

BUILD = f"""
import sys
import orvane
if len(sys.argv) > 1:
    orvane.set_library_output(sys.argv[1])
orvane.TankResponse({str(EXAMPLES / "SkelmarTankResponse.xml")!r})
orvane.TankSimulator({str(EXAMPLES / "TabulatedTankSimulator")!r}, seed=1).pe("muon", 1e9, 0.3, size=3)
print("data")
"""


def run(script, *arguments):
    return subprocess.run([sys.executable, "-c", script, *arguments], capture_output=True, text=True, check=False)


@pytest.mark.parametrize("target,stdout,stderr", [
    (None, "data\n", "SkelmarTankResponse convolving....."),
    ("stderr", "data\n", "SkelmarTankResponse convolving....."),
    ("quiet", "data\n", None),
    ("stdout", "SkelmarTankResponse convolving", None),
])
def test_the_library_prints_where_the_setting_says(target, stdout, stderr):
    completed = run(BUILD, *([target] if target else []))
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout.startswith(stdout) and completed.stdout.endswith("data\n")
    if stderr is None:
        assert "convolving" not in completed.stderr and "Reading" not in completed.stderr
    else:
        assert completed.stderr.startswith(stderr)
        assert f"Reading {EXAMPLES}/TabulatedTankSimulator/cdffiles-2010/gamma.dat file" in completed.stderr
    if target == "stdout":
        assert "Reading" in completed.stdout


def test_a_line_the_library_leaves_open_is_ended(tmp_path):
    # A Skelmar data file without the second histogram: the build fails among its dots.
    with orvane.root.open(EXAMPLES / "skelmar-single-muon.root") as f:
        values, edges = f["p60_1"].to_numpy()
    orvane.root.write(tmp_path / "short.root", {"p60_1": (values, edges)})
    (tmp_path / "short.xml").write_text("<SkelmarTankResponse><DataFile>short.root</DataFile></SkelmarTankResponse>")
    completed = run(f"import orvane\norvane.TankResponse({str(tmp_path / 'short.xml')!r})")
    assert completed.returncode == 1 and completed.stdout == ""
    assert completed.stderr.startswith("SkelmarTankResponse convolving..\nTraceback")
    assert "orvane.NoDataForModelError: ERROR: Histogram p62_1 not found" in completed.stderr


def test_the_setting_is_checked_and_returned():
    previous = orvane.get_library_output()
    assert previous == "stderr"
    try:
        assert orvane.set_library_output("quiet") == "stderr"
        assert orvane.get_library_output() == "quiet"
        with pytest.raises(ValueError, match="'stderr', 'quiet', 'stdout'"):
            orvane.set_library_output("loud")
        assert orvane.get_library_output() == "quiet"
    finally:
        orvane.set_library_output(previous)
