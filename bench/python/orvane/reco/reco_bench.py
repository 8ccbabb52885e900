#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Likelihood evaluations and fits per second for the 30-station event of
MuonScaleFitBench, in C++ (that program, run here) and through
orvane.reco, side by side in one run.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/orvane/reco/reco_bench.py build/release

The event is the benchmark's: simulated at 65 deg, N19 = 1, seed 2026, cut
to its 30 stations with the most muons expected. Python's log_likelihood
asks the models for the station terms at every call (as a user calling it
once per value would); with an array of values it asks once.
"""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import time

import orvane
import orvane.reco as reco
from orvane.units import deg

EXAMPLES = pathlib.Path(__file__).resolve().parents[4] / "examples"
SCALES = [0.6, 0.9, 1.0, 1.2, 1.7]


def rate(call, seconds=2.0):
    """Calls per second of call(), timed for about `seconds`."""
    calls, start = 0, time.perf_counter()
    while True:
        call()
        calls += 1
        elapsed = time.perf_counter() - start
        if elapsed >= seconds:
            return calls / elapsed


def run_cpp(bench):
    with tempfile.TemporaryDirectory() as folder:
        report = pathlib.Path(folder) / "bench.json"
        subprocess.run([str(bench), "--benchmark_filter=^(LogLikelihood|Fit)$", f"--benchmark_out={report}",
                        "--benchmark_out_format=json"], check=True, capture_output=True)
        return {b["name"]: b for b in json.loads(report.read_text())["benchmarks"]}


def main():
    build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    bench = build / "bench" / "InclinedShowers" / "Reconstruction" / "MuonScaleFitBench"
    cpp_runs = [run_cpp(bench)]

    tank = orvane.TankResponse(EXAMPLES / "SimpleTankResponse.xml")
    profile = orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml")
    em = orvane.EMComponent(EXAMPLES / "EMComponent" / "EMComponentZor.xml")
    event = reco.simulate(tank, profile, em, theta=65 * deg, phi=0.0, n19=1.0, events=1, seed=2026)[0]
    dx = [s.x - event.core[0] for s in event.stations]
    dy = [s.y - event.core[1] for s in event.stations]
    nu = profile.n_muon(dx, dy, event.theta, event.phi, 1e19)
    order = sorted(range(len(event.stations)), key=lambda i: -nu[i])  # stable, as std::stable_sort
    event.stations = [event.stations[i] for i in order[:30]]

    one_by_one = rate(lambda: [reco.log_likelihood(event, n, tank, profile, em) for n in SCALES]) * len(SCALES)
    as_array = rate(lambda: reco.log_likelihood(event, SCALES, tank, profile, em)) * len(SCALES)
    fits = rate(lambda: reco.fit(event, tank, profile, em))
    # The C++ program once before and once after Python, so that a change of
    # the machine's load during the run weighs on both sides alike.
    cpp_runs.append(run_cpp(bench))
    cpp_evaluations = sum(r["LogLikelihood"]["evaluations/s"] for r in cpp_runs) / len(cpp_runs)
    cpp_fits = sum(r["Fit"]["fits/s"] for r in cpp_runs) / len(cpp_runs)
    print(f"load average {os.getloadavg()[0]:.1f}; event: {len(event.stations)} stations, {sum(s.triggered for s in event.stations)} triggered")
    print(f"{'':34s}{'C++':>12s}{'Python':>12s}{'C++/Python':>12s}")
    print(f"{'likelihood evaluations/s (array)':34s}{cpp_evaluations:12.0f}{as_array:12.0f}"
          f"{cpp_evaluations / as_array:12.2f}")
    print(f"{'likelihood evaluations/s (scalar)':34s}{cpp_evaluations:12.0f}{one_by_one:12.0f}"
          f"{cpp_evaluations / one_by_one:12.2f}")
    print(f"{'fits/s':34s}{cpp_fits:12.1f}{fits:12.1f}{cpp_fits / fits:12.2f}")


if __name__ == "__main__":
    main()
