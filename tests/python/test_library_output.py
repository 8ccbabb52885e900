# SPDX-License-Identifier: BSD-3-Clause
"""What the library prints while it works (progress dots, the simulator's
messages) reaches a Python program's standard error by default, never its
standard output; "quiet" drops it and "stdout" leaves it where the library
prints it for its C++ callers."""

import os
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


# A daemon thread still inside the library (GIL released) when the
# interpreter ends: it must not take the process down with it.
DAEMON = f"""
import sys, threading, time
import numpy as np
import orvane
simulator = orvane.TankSimulator({str(EXAMPLES / "TabulatedTankSimulator")!r}, seed=1)
energies = np.full(200000, 3e9)
started = threading.Event()
def work():
    started.set()
    while True:
        simulator.mean_pe("muon", energies, 0.3)
        simulator.pe("electron", 3e9, 0.3, size=100000)
threading.Thread(target=work, daemon=True).start()
started.wait()
time.sleep(float(sys.argv[1]))
print("done")
"""


@pytest.mark.parametrize("delay", [0, 0.02, 0.05, 0.08, 0.1, 0.12, 0.15, 0.2])
def test_a_daemon_thread_inside_the_library_when_the_interpreter_ends(delay):
    completed = run(DAEMON, str(delay))
    assert completed.returncode == 0, completed.stderr[-2000:]
    assert completed.stdout == "done\n"


# Models built with little address space: a clean end, whatever runs out.
LIMITED = f"""
import resource, sys
import orvane
# Megabytes beyond what the interpreter holds now.
in_use = int(open("/proc/self/status").read().split("VmSize:")[1].split()[0]) * 1024
limit = in_use + int(sys.argv[1]) * 2**20
resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
try:
    orvane.TankResponse({str(EXAMPLES / "SkelmarTankResponse.xml")!r})
    orvane.TankSimulator({str(EXAMPLES / "TabulatedTankSimulator")!r}, seed=1).pe("muon", 1e9, 0.3, size=1000)
except MemoryError as error:
    sys.exit(f"MemoryError: {{error}}")
print("built")
"""


@pytest.mark.parametrize("megabytes", [0, 1, 2, 3, 4, 8, 16])
def test_a_model_built_under_an_address_space_limit_ends_cleanly(megabytes):
    if "libasan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("AddressSanitizer's own allocations fail first under the limit")
    completed = run(LIMITED, str(megabytes))
    assert completed.returncode in (0, 1), completed.stderr[-2000:]
    messages = [line for line in completed.stderr.splitlines()
                if not line.startswith(("Reading ", "SkelmarTankResponse convolving"))]
    if completed.returncode == 0:
        assert completed.stdout == "built\n" and messages == []
    else:
        assert len(messages) == 1, completed.stderr[-2000:]
