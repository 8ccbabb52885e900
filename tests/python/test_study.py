# SPDX-License-Identifier: BSD-3-Clause
"""The systematic study (orvane.reco.study, python3 -m orvane.reco study):
the same bytes whoever runs the chunks, and one line for every bad input."""

import json
import os
import subprocess
import sys
import time

import pytest

from conftest import EXAMPLES

from orvane.reco import study
from orvane.reco import studies
from orvane.units import deg

SIMULATOR = EXAMPLES / "TabulatedTankSimulator"
SIMPLE = str(EXAMPLES / "SimpleTankResponse.xml")
TABULAR = str(EXAMPLES / "TabularTankResponse.xml")
PROFILE = str(EXAMPLES / "ParametricMuonProfile.xml")
EM = str(EXAMPLES / "EMComponent" / "EMComponentZor.xml")

SMALL = dict(theta=[62 * deg, 78 * deg], n19=[0.5, 2], events=24, seed=5)


def small_study(**options):
    return study(f"simulator:{SIMULATOR}", [SIMPLE, TABULAR], PROFILE, EM, progress=False, **{**SMALL, **options})


def run_study(*arguments, timeout=300):
    return subprocess.run([sys.executable, "-m", "orvane.reco", "study", *map(str, arguments)], capture_output=True,
                          text=True, timeout=timeout)


def study_arguments(output, *, truth=None, fits=(SIMPLE,), theta=(70,)):
    arguments = ["--truth", truth or f"simulator:{SIMULATOR}", "--muon-profile", PROFILE, "--em", EM,
                 "--theta", *theta, "--n19", 1, "--events", 4, "--workers", 1, "-o", output]
    for fit in fits:
        arguments += ["--fit", fit]
    return arguments


def test_local_processes_dask_workers_and_chunk_sizes_give_the_same_bytes():
    local = studies.dumps(small_study(workers=2))
    assert studies.dumps(small_study(workers=1, chunk_events=7)) == local

    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        on_dask = studies.dumps(small_study(client=client, chunk_events=5))
    assert on_dask == local

    result = json.loads(local)
    assert len(result["cells"]) == 2 * 2 * 2
    first = result["cells"][0]
    assert (first["theta_deg"], first["n19_true"], first["fit"]) == (62, 0.5, SIMPLE)
    assert first["events"] == 24 and 0 < first["converged"] <= 24
    assert first["bias_error"] > 0 and first["resolution"] > 0 and 0 <= first["coverage"] <= 1


def test_an_event_of_a_point_does_not_depend_on_the_other_points_or_events():
    alone = small_study(theta=[78 * deg], n19=[2], events=30)
    cells = [c for c in small_study(events=30)["cells"] if c["theta_deg"] == 78 and c["n19_true"] == 2]
    assert cells == alone["cells"]
    fewer = study(f"simulator:{SIMULATOR}", [SIMPLE], PROFILE, EM, theta=[78 * deg], n19=[2], events=29, seed=5,
                  progress=False)
    assert fewer["cells"][0]["events"] == 29 and fewer["cells"][0]["bias"] != alone["cells"][0]["bias"]
    # One fit model, zenith and N19 may be given alone.
    single = study(f"simulator:{SIMULATOR}", SIMPLE, PROFILE, EM, theta=78 * deg, n19=2, events=29, seed=5,
                   progress=False)
    assert single == fewer


def test_a_tank_model_recovers_its_own_muon_scale():
    result = study(f"tank:{SIMPLE}", [SIMPLE], PROFILE, EM, theta=[70 * deg], n19=[1], events=200, seed=2,
                   workers=2, progress=False)
    cell = result["cells"][0]
    assert cell["converged"] >= 196
    assert abs(cell["bias"]) < 4 * cell["bias_error"] + 0.005
    assert abs(cell["coverage"] - 0.683) < 4 * cell["coverage_error"] + 0.01


def test_the_command_writes_json_table_and_figure_and_shows_progress(tmp_path):
    out, table, plot = tmp_path / "study.json", tmp_path / "study.tsv", tmp_path / "bias.png"
    done = run_study(*study_arguments(out, fits=(SIMPLE, TABULAR), theta=(62, 70)), "--table", table,
                     "--plot", plot, "--chunk-events", 1)
    assert done.returncode == 0, done.stderr
    assert done.stdout == ""
    progress = [line for line in done.stderr.splitlines() if line.startswith("study: ")]
    # 8 chunks: a line for each tenth passed, the last one saying all are done.
    assert 1 <= len(progress) <= 10 and progress[-1].startswith("study: 8/8 chunks,")
    assert "events/s" in progress[-1] and "left" in progress[-1]
    result = json.loads(out.read_text())
    assert len(result["cells"]) == 4
    lines = table.read_text().splitlines()
    assert lines[0].split("\t") == list(studies.TABLE_COLUMNS)
    assert len(lines) == 5
    assert plot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"


@pytest.mark.parametrize("case, expected", [
    ("fit model", "the fit model"),
    ("simulator without tables", "has no tables: "),
    ("zenith outside", "zenith 50 deg is outside the range 60 to 88 deg of the fit model"),
    ("output folder", "does not exist"),
    ("truth", "the truth must be tank:CFG or simulator:DATA_DIR"),
])
def test_bad_input_is_one_line_and_nothing_written(tmp_path, case, expected):
    out = tmp_path / "study.json"
    arguments = {
        "fit model": study_arguments(out, fits=(str(tmp_path / "missing.xml"),)),
        "simulator without tables": study_arguments(out, truth=f"simulator:{tmp_path}"),
        "zenith outside": study_arguments(out, theta=(50,)),
        "output folder": study_arguments(tmp_path / "nowhere" / "study.json"),
        "truth": study_arguments(out, truth=f"geant4:{SIMULATOR}"),
    }[case]
    done = run_study(*arguments)
    assert done.returncode == 1, done.stderr
    assert_one_error_line(done.stderr, expected)
    assert os.listdir(tmp_path) == []


def assert_one_error_line(stderr, expected):
    # The models' own log lines (the EM model's options) may come before it.
    errors = [line for line in stderr.splitlines() if line.startswith("orvane.reco study: ")]
    assert len(errors) == 1 and expected in errors[0] and stderr.strip().splitlines()[-1] == errors[0], stderr


@pytest.mark.parametrize("address", ["tcp://127.0.0.1:9", "127.0.0.1", "tcp://no-such-host.invalid:8786"])
def test_an_unknown_scheduler_fails_within_seconds(tmp_path, address):
    start = time.monotonic()
    done = run_study(*study_arguments(tmp_path / "study.json"), "--scheduler", address, timeout=60)
    assert time.monotonic() - start < 8
    assert done.returncode == 1
    assert_one_error_line(done.stderr, f"orvane.reco study: cannot reach the Dask scheduler at {address}: ")
    assert os.listdir(tmp_path) == []


def test_the_command_on_a_scheduler_writes_what_it_writes_locally(tmp_path):
    distributed = pytest.importorskip("distributed")
    local = run_study(*study_arguments(tmp_path / "local.json", fits=(SIMPLE, TABULAR)))
    assert local.returncode == 0, local.stderr
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster:
        remote = run_study(*study_arguments(tmp_path / "dask.json", fits=(SIMPLE, TABULAR)),
                           "--scheduler", cluster.scheduler_address, "--chunk-events", 1)
    assert remote.returncode == 0, remote.stderr
    assert (tmp_path / "dask.json").read_bytes() == (tmp_path / "local.json").read_bytes()


def test_saturation_and_dead_stations_reach_the_simulation():
    plain = small_study(theta=[70 * deg], n19=[2], events=20, workers=1)
    options = dict(theta=[70 * deg], n19=[2], events=20, workers=1, saturation=40.0, dead_fraction=0.3)
    harsh = small_study(**options)
    assert harsh["study"]["saturation_vem"] == 40 and harsh["study"]["dead_fraction"] == 0.3
    assert plain["study"]["saturation_vem"] is None
    assert harsh["cells"] != plain["cells"]
    assert studies.dumps(small_study(chunk_events=3, **options)) == studies.dumps(harsh)
    with pytest.raises(studies.StudyError, match="dead fraction must be in"):
        small_study(dead_fraction=1.0)
