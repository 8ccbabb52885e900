# SPDX-License-Identifier: BSD-3-Clause
"""The tool's long commands say how far they are on a terminal, and nothing
when standard error is a file or a pipe (what logs and the other tests see).
"""

import os
import pty
import re
import subprocess
import sys
import threading

import pytest

from conftest import EXAMPLES, orvane_tool


def run_on_terminal(*arguments, command=None):
    """Exit status and what the command (the tool, unless `command` says
    otherwise) wrote to its terminal (standard error), standard output going
    to a pipe."""
    master, slave = pty.openpty()
    try:
        process = subprocess.Popen([*(command or [orvane_tool()]), *map(str, arguments)], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=slave)
    finally:
        os.close(slave)
    written = b""
    output = []
    reader = threading.Thread(target=lambda: output.append(process.stdout.read()))
    reader.start()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the last writer closed the terminal
            break
        if not chunk:
            break
        written += chunk
    os.close(master)
    reader.join()
    return process.wait(timeout=300), written.decode("utf-8", "replace"), output[0].decode("utf-8")


@pytest.fixture(scope="module")
def toy_data(tmp_path_factory):
    data = tmp_path_factory.mktemp("tanksim")
    status, terminal, _ = run_on_terminal("make-example", "tank-simulator", "-o", data, "--entries", "2")
    assert status == 0, terminal
    return data, terminal


def test_making_the_result_files_shows_them_counted_up(toy_data):
    _, terminal = toy_data
    assert "Geant4 result files: 1/1729 (0%)" in terminal
    assert "Geant4 result files: 1729/1729 (100%)" in terminal


def test_pe_build_shows_the_nodes_read_then_clears_the_line(toy_data):
    data, _ = toy_data
    status, terminal, _ = run_on_terminal("pe", "build", "--data", data)
    assert status == 0, terminal
    assert "Geant4 result files read: 1/1729 (0%)" in terminal
    assert "Geant4 result files read: 1729/1729 (100%)" in terminal
    # The line is cleared before the simulator's messages and the closing
    # one, which stand on lines of their own.
    assert "\r\033[KWriting " in terminal, terminal
    assert re.search("(\r\n|\r\033\\[K)orvane: pe build: muon [^\r\033]*\r\n$", terminal), terminal


def test_pe_build_off_a_terminal_writes_no_progress(toy_data):
    data, _ = toy_data
    completed = subprocess.run([orvane_tool(), "pe", "build", "--data", str(data)], capture_output=True, text=True,
                               check=False)
    assert completed.returncode == 0, completed.stderr
    assert completed.stdout == ""
    assert completed.stderr.splitlines()[-1].startswith("orvane: pe build: muon ")
    assert "\r" not in completed.stderr and "\033" not in completed.stderr


CLOSURE = ["closure", "--tank-response", EXAMPLES / "SimpleTankResponse.xml", "--muon-profile",
           EXAMPLES / "ParametricMuonProfile.xml", "--theta", "70", "--phi", "0", "--n19", "1", "--events", "200",
           "--threads", "1", "--json"]


def test_closure_shows_the_fits_counted_up_and_gives_the_same_summary():
    reco = [sys.executable, "-m", "orvane.reco"]
    status, terminal, output = run_on_terminal(*CLOSURE, command=reco)
    assert status == 0, terminal
    # 200 events on one thread in chunks of 8.
    assert "fits: 1/25 chunks, " in terminal, terminal
    assert "fits: 25/25 chunks, " in terminal, terminal
    piped = subprocess.run([*reco, *map(str, CLOSURE)], capture_output=True, text=True, check=False)
    assert piped.returncode == 0, piped.stderr
    assert piped.stderr == ""
    assert output == piped.stdout
