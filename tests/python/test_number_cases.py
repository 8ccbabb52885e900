"""One table of numbers (tests/data/number-cases.json) checked against every
entry point that takes them: the Python package, the orvane tool, and the
commands python3 -m orvane.plot and python3 -m orvane.reco. (The library's
column is checked by the C++ test NumberCases.) A refusal is an exception
from Python, and one line on standard error with a non-zero exit status
and nothing on standard output from a command."""

import json
import math
import subprocess
import sys

import pytest

import orvane
import orvane.reco as reco
from orvane.units import GeV, deg

from conftest import EXAMPLES, SOURCE_DIR, orvane_tool

TABLE = json.loads((SOURCE_DIR / "tests" / "data" / "number-cases.json").read_text())
ENTRY_POINTS = ("python", "tool", "plot", "reco")


def cases():
    for case in TABLE["cases"]:
        for entry in ENTRY_POINTS:
            if entry in case:
                name = f"{case['command']}-{case.get('model', '')}-{case['quantity']}={case['value']}-{entry}"
                yield pytest.param(case, entry, id=name)


def settings(case):
    values = dict(TABLE["settings"][case["command"]])
    values[case["quantity"]] = case["value"]
    return values


def command_line(case, entry, tmp_path):
    """The command line of a command entry point, and the file it writes."""
    v = settings(case)
    figure = tmp_path / "figure.png"
    if case["command"] == "tank-response":
        options = ["--config", EXAMPLES / f"{case['model']}.xml", "--theta", v["theta"], "--r", v["r"],
                   "--muons", v["muons"]]
        if "mean-muons" in v:
            options += ["--mean-muons", v["mean-muons"]]
    elif case["command"] == "pe":
        options = ["--data", EXAMPLES / "TabulatedTankSimulator", "--particle", v["particle"], "--energy",
                   v["energy"], "--theta", v["theta"], "--samples", "3"]
    else:
        options = ["--tank-response", EXAMPLES / "SimpleTankResponse.xml", "--muon-profile",
                   EXAMPLES / "ParametricMuonProfile.xml", "--theta", v["theta"], "--phi", v["phi"], "--n19",
                   v["n19"], "--events", v["events"], "--threads", v["threads"], "--json"]
    if entry == "tool":
        return [orvane_tool(), case["command"], *options, "--json"], None
    if entry == "plot":
        return [sys.executable, "-m", "orvane.plot", case["command"], *options, "-o", figure], figure
    return [sys.executable, "-m", "orvane.reco", "closure", *options], None


def numbers_of(document):
    """The numbers a tool's JSON output holds, recursively."""
    if isinstance(document, dict):
        for value in document.values():
            yield from numbers_of(value)
    elif isinstance(document, list):
        for value in document:
            yield from numbers_of(value)
    elif isinstance(document, (int, float)) and not isinstance(document, bool):
        yield float(document)


def command_outcome(case, entry, tmp_path):
    arguments, written = command_line(case, entry, tmp_path)
    completed = subprocess.run(list(map(str, arguments)), capture_output=True, text=True, check=False,
                               cwd=tmp_path)
    if completed.returncode != 0:
        assert completed.stdout == "", completed.stdout[:200]
        lines = [line for line in completed.stderr.splitlines() if not line.startswith("Reading ")]
        assert len(lines) == 1, completed.stderr[-2000:]
        assert written is None or not written.exists()
        return "refused"
    if written is not None:
        assert written.stat().st_size > 0
        return "number"
    document = json.loads(completed.stdout, parse_constant=lambda name: math.nan)
    values = list(numbers_of(document))
    if case["command"] == "tank-response":
        means = [c[k] for c in document["curves"] for k in ("mean_vem", "stdev_vem")]
        assert all(m is None or m >= 0 for m in means), means
        values += [math.nan if m is None else m for m in means]
    return "number" if all(math.isfinite(x) for x in values) else "nan"


def python_value(case):
    v = settings(case)
    if case["command"] == "tank-response":
        model = orvane.TankResponse(EXAMPLES / f"{case['model']}.xml")
        theta, r = float(v["theta"]) * deg, float(v["r"])
        if "mean-muons" in v:
            return model.poisson_mean_stdev(theta, r, float(v["mean-muons"]))[0]
        mean = model.mean(theta, r, float(v["muons"]))
        # A signal mean is never negative (it was, past 2**31 Skelmar muons).
        assert math.isnan(mean) or mean > 0, mean
        return mean
    if case["command"] == "pe":
        simulator = orvane.TankSimulator(EXAMPLES / "TabulatedTankSimulator", seed=1)
        return float(simulator.pe(v["particle"], float(v["energy"]) * GeV, float(v["theta"]) * deg))
    tank = orvane.TankResponse(EXAMPLES / "SimpleTankResponse.xml")
    profile = orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml")
    events = reco.simulate(tank, profile, theta=float(v["theta"]) * deg, phi=float(v["phi"]) * deg,
                           n19=float(v["n19"]), events=int(v["events"]))
    fits = reco.fit_events(events, tank, profile, threads=int(v["threads"]))
    return fits[0].n19


def python_outcome(case):
    try:
        value = python_value(case)
    except (ValueError, TypeError, orvane.Error) as error:
        assert "\n" not in str(error).strip() and len(str(error)) < 400, str(error)[:400]
        return "refused"
    assert not math.isinf(value)
    return "nan" if math.isnan(value) else "number"


@pytest.mark.parametrize("case,entry", cases())
def test_each_entry_point_takes_or_refuses_the_number_as_the_table_says(case, entry, tmp_path):
    outcome = python_outcome(case) if entry == "python" else command_outcome(case, entry, tmp_path)
    assert outcome == case[entry]
