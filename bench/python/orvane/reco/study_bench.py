#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Events per second of the systematic study (orvane.reco.study) on 1, 2, 4
and 8 local worker processes, and on a Dask cluster of 8 worker processes
on this machine against the same study on 8 local ones, side by side in one
run. Every run starts from fresh workers, which build their models (that
is part of the cost a user pays); a Dask cluster is started before its run
is timed, as a user's cluster would be running already.

    PYTHONPATH=build/release/python /usr/bin/python3 bench/python/orvane/reco/study_bench.py \
        [--events N] [--benchmark_repetitions=R] [--benchmark_out=FILE]

The study: truth from the example tables of the tabulated tank simulator,
fits with the simple and the tabular tank models, the parametric muon
profile and EMComponentZor, 70 deg, N19 = 1, 800 events in chunks of 10. Before timing, every run's
JSON must be identical to the one-worker run's. The timings are written
(--benchmark_out) in Google Benchmark's JSON layout for bench/report.
"""

import argparse
import contextlib
import json
import os
import pathlib
import random
import sys
import time

from orvane.reco import studies
from orvane.units import deg

EXAMPLES = pathlib.Path(__file__).resolve().parents[4] / "examples"
WORKERS = (1, 2, 4, 8)


def arguments(events):
    return dict(truth=f"simulator:{EXAMPLES / 'TabulatedTankSimulator'}",
                fits=[str(EXAMPLES / "SimpleTankResponse.xml"), str(EXAMPLES / "TabularTankResponse.xml")],
                muon_profile=str(EXAMPLES / "ParametricMuonProfile.xml"),
                em=str(EXAMPLES / "EMComponent" / "EMComponentZor.xml"),
                theta=[70 * deg], n19=[1.0], events=events, seed=11, progress=False,
                # Chunks of 10 spread the work evenly over 8 workers (the
                # default of 50 would give each one chunk here).
                chunk_events=10)


@contextlib.contextmanager
def dask_client(workers):
    from distributed import Client, LocalCluster

    with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True, host="127.0.0.1",
                      dashboard_address=None) as cluster, Client(cluster) as client:
        yield client


def timed(name, events, reference=None):
    """(seconds, JSON text) of one study run named "Local/N" or "Dask/N"."""
    kind, workers = name.split("/")
    workers = int(workers)
    options = arguments(events)
    if kind == "Local":
        start = time.perf_counter()
        text = studies.dumps(studies.study(workers=workers, **options))
        elapsed = time.perf_counter() - start
    else:
        with dask_client(workers) as client:
            start = time.perf_counter()
            text = studies.dumps(studies.study(client=client, **options))
            elapsed = time.perf_counter() - start
    if reference is not None and text != reference:
        sys.exit(f"study_bench: the result of {name} differs on the bytes from that of Local/1")
    return elapsed, text


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--events", type=int, default=800)
    parser.add_argument("--benchmark_repetitions", type=int, default=1)
    parser.add_argument("--benchmark_out")
    # What bench/report passes to every program; the order here is shuffled anyway.
    parser.add_argument("--benchmark_enable_random_interleaving")
    parser.add_argument("--benchmark_out_format")
    options = parser.parse_args()

    names = [f"Local/{w}" for w in WORKERS] + ["Dask/8"]
    _, reference = timed("Local/1", min(options.events, 40))
    for name in names[1:]:
        timed(name, min(options.events, 40), reference)
    print("results of 1, 2, 4, 8 local workers and of Dask identical bit for bit (40 events)")

    entries = []
    shuffle = random.Random(2027)
    # At most three: one repetition takes about a minute.
    for repetition in range(min(options.benchmark_repetitions, 3)):
        order = names[:]
        shuffle.shuffle(order)
        for name in order:
            load = os.getloadavg()[0]
            elapsed, _ = timed(name, options.events)
            print(f"{name}: {options.events / elapsed:.0f} events/s ({elapsed:.2f} s, load {load:.1f})", flush=True)
            entries.append({"name": name, "run_name": name, "run_type": "iteration", "repetition_index": repetition,
                            "iterations": 1, "real_time": elapsed, "cpu_time": elapsed, "time_unit": "s",
                            "events": options.events})
    if options.benchmark_out:
        pathlib.Path(options.benchmark_out).write_text(json.dumps({"benchmarks": entries}))


if __name__ == "__main__":
    main()
