"""orvane.reco: the muon-scale likelihood against its formula through the
package's own folds, the fit and its statuses, seeded simulation, the JSON
Lines layout and the command line."""

import json
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import orvane
import orvane.reco as reco
from orvane.units import deg

from conftest import EXAMPLES


@pytest.fixture(scope="module")
def models():
    return (orvane.TankResponse(EXAMPLES / "SimpleTankResponse.xml"),
            orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml"),
            orvane.EMComponent(EXAMPLES / "EMComponent" / "EMComponentZor.xml"))


def three_station_event():
    return reco.Event(theta=68 * deg, phi=25 * deg, core=(120.0, -340.0), threshold=3.0, stations=[
        reco.Station(1500.0, 0.0, 14.2, True),
        reco.Station(-750.0, 1299.0381056766579, 6.3, True),
        reco.Station(750.0, -2598.076211353316, 1.1, False),
    ])


def test_log_likelihood_is_the_station_formula_through_the_package_folds(models):
    tank, profile, em = models
    event = three_station_event()
    for n19 in (0.3, 1.0, 2.7):
        triggered = silent = 0.0
        for s in event.stations:
            dx, dy = s.x - event.core[0], s.y - event.core[1]
            # The shower-plane distance as the muon profile's geometry gives it: r = |projection|.
            c, sn = math.cos(event.phi), math.sin(event.phi)
            r = math.hypot(math.cos(event.theta) * (c * dx + sn * dy), -sn * dx + c * dy)
            ratio = em.signal_ratio(dx, dy, event.theta, event.phi)
            mu = n19 * profile.n_muon(dx, dy, event.theta, event.phi, 1e19)
            if s.triggered:
                triggered += math.log(tank.poisson_pdf(s.signal / (1 + ratio), event.theta, r, mu) / (1 + ratio))
            else:
                silent += math.log(tank.poisson_cdf(event.threshold / (1 + ratio), event.theta, r, mu))
        assert reco.log_likelihood(event, n19, *models) == pytest.approx(triggered + silent, rel=1e-13)
    values = reco.log_likelihood(event, [0.3, 1.0], *models)
    assert isinstance(values, np.ndarray) and values.shape == (2,)


def test_log_likelihood_of_a_strided_or_transposed_array_is_that_of_its_values(models):
    event = three_station_event()
    expected = reco.log_likelihood(event, [0.5, 1.0, 2.0], *models)
    column = np.array([[0.5, 7.0], [1.0, 7.0], [2.0, 7.0]])[:, 0]
    assert reco.log_likelihood(event, column, *models).tolist() == expected.tolist()
    square = np.array([[0.5, 1.0], [2.0, 4.0]])
    assert reco.log_likelihood(event, square.T, *models).tolist() == reco.log_likelihood(event, square, *models).T.tolist()


def test_fit_of_a_simulated_event_and_the_statuses(models):
    event = reco.simulate(*models, theta=70 * deg, phi=0.0, n19=1.2, events=1, seed=3)[0]
    f = reco.fit(event, *models)
    assert f.converged and f.status == "converged"
    assert f.stations == len(event.stations)
    assert f.sigma == pytest.approx(0.5 * (f.lower + f.upper))
    assert f.log_likelihood == pytest.approx(reco.log_likelihood(event, f.n19, *models, core=f.core))
    assert f.n19_lower < f.n19 < f.n19_upper and f.n19_sigma == f.sigma
    assert f.core_cov[0][0] > 0 and f.core_cov[1][1] > 0 and f.core_cov[0][1] == f.core_cov[1][0]
    # Held at the simulated core, as the event gives none of its own.
    held = reco.fit(event, *models, fix_core=True)
    assert held.converged and held.core == event.core_true and held.core_cov is None
    assert held.log_likelihood == pytest.approx(reco.log_likelihood(event, held.n19, *models))
    silent = reco.Event(theta=70 * deg, phi=0.0, core=(0.0, 0.0), stations=[reco.Station(800.0, 0.0, 0.5, False)])
    f = reco.fit(silent, *models, fix_core=True)
    assert not f.converged and f.status == "at lower bound"
    f = reco.fit(silent, *models)
    assert not f.converged and f.status == "too few stations"


def test_log_likelihood_adds_the_three_kinds_of_terms_and_skips_dead_stations(models):
    tank, profile, em = models
    event = reco.Event(theta=66 * deg, phi=40 * deg, threshold=3.0, stations=[
        reco.Station(1500.0, 0.0, 35.0, True),
        reco.Station(-750.0, 1299.0381056766579, 80.0, True, saturated=True),
        reco.Station(750.0, -1299.0381056766579, 1.2, False),
        reco.Station(0.0, 2598.076211353316, 9.0, True, active=False),
        reco.Station(2250.0, 1299.0381056766579, 4.4, True),
    ])
    core = (310.0, 150.0)
    for n19 in (0.4, 1.3):
        signal = saturated = silent = 0.0
        for s in event.stations:
            if not s.active:
                continue
            dx, dy = s.x - core[0], s.y - core[1]
            c, sn = math.cos(event.phi), math.sin(event.phi)
            r = math.hypot(math.cos(event.theta) * (c * dx + sn * dy), -sn * dx + c * dy)
            ratio = em.signal_ratio(dx, dy, event.theta, event.phi)
            mu = n19 * profile.n_muon(dx, dy, event.theta, event.phi, 1e19)
            if s.saturated:
                saturated += math.log(tank.poisson_cdf(s.signal / (1 + ratio), event.theta, r, mu, complement=True))
            elif s.triggered:
                signal += math.log(tank.poisson_pdf(s.signal / (1 + ratio), event.theta, r, mu) / (1 + ratio))
            else:
                silent += math.log(tank.poisson_cdf(event.threshold / (1 + ratio), event.theta, r, mu))
        assert reco.log_likelihood(event, n19, *models, core=core) == pytest.approx(signal + saturated + silent,
                                                                                   rel=1e-13)
    # Without a core, the signal barycentre of the triggered, active stations.
    weights = [(s.signal, s.x, s.y) for s in event.stations if s.triggered and s.active]
    total = sum(w for w, _, _ in weights)
    barycentre = (sum(w * x for w, x, _ in weights) / total, sum(w * y for w, _, y in weights) / total)
    assert reco.log_likelihood(event, 1.0, *models) == pytest.approx(
        reco.log_likelihood(event, 1.0, *models, core=barycentre), rel=1e-12)


def test_simulation_saturates_and_kills_stations(models):
    events = reco.simulate(*models, theta=60 * deg, phi=0.0, n19=3, events=20, seed=9, saturation=400,
                           dead_fraction=0.1)
    stations = [s for e in events for s in e.stations]
    assert any(s.saturated for s in stations) and all(s.signal == 400 for s in stations if s.saturated)
    dead = [s for s in stations if not s.active]
    assert 0.05 < len(dead) / len(stations) < 0.15
    assert all(s.signal == 0 and not s.triggered for s in dead)
    assert all(e.core is None and e.core_true is not None for e in events)
    assert reco.Event.from_dict(json.loads(json.dumps(events[0].to_dict()))) == events[0]
    with pytest.raises(ValueError, match="saturation"):
        reco.simulate(*models, theta=60 * deg, phi=0.0, n19=1, saturation=2.0)


def test_simulation_is_seeded_and_events_round_trip_through_dicts(models):
    a = reco.simulate(*models, theta=75 * deg, phi=30 * deg, n19=0.8, events=3, seed=11)
    b = reco.simulate(*models, theta=75 * deg, phi=30 * deg, n19=0.8, events=2, seed=11)
    assert [e.to_dict() for e in a[:2]] == [e.to_dict() for e in b]
    assert a[0].to_dict() != reco.simulate(*models, theta=75 * deg, phi=30 * deg, n19=0.8, seed=12)[0].to_dict()
    d = a[0].to_dict()
    assert list(d) == ["theta_rad", "phi_rad", "threshold_vem", "n19_true", "core_true_m", "stations"]
    assert list(d["stations"][0]) == ["x_m", "y_m", "signal_vem", "triggered"]
    assert reco.Event.from_dict(json.loads(json.dumps(d))) == a[0]
    assert "n19_true" not in three_station_event().to_dict()
    with pytest.raises(ValueError, match="seed"):
        reco.simulate(*models, theta=70 * deg, phi=0.0, n19=1, seed=-1)


def test_parallel_fits_keep_the_input_order(models):
    events = reco.simulate(*models, theta=65 * deg, phi=0.0, n19=1.0, events=8, seed=5)
    parallel = reco.fit_events(events, *models, threads=4)
    assert parallel == [reco.fit(e, *models) for e in events]


def test_reading_bad_lines_names_them(tmp_path):
    path = tmp_path / "events.jsonl"
    good = three_station_event().to_dict()
    bad = dict(good)
    del bad["threshold_vem"]
    path.write_text(json.dumps(good) + "\n" + json.dumps(bad) + "\n")
    with pytest.raises(ValueError, match=r"events.jsonl:2: event: 'threshold_vem' is missing"):
        reco.read_events(path)
    bad = dict(good, threshold_vem=float("nan"))
    path.write_text(json.dumps(bad) + "\n")
    with pytest.raises(ValueError, match=r":1: event: 'threshold_vem' must be a finite number"):
        reco.read_events(path)
    path.write_text("{not json\n")
    with pytest.raises(ValueError, match=r":1: not a JSON event"):
        reco.read_events(path)


@pytest.mark.parametrize("line, message", [
    ('{"n19": 1, "n19_sigma": 0.1, "log_likelihood": -3, "stations": null, "converged": true}', "'stations' must be"),
    ('{"n19": 1, "n19_sigma": 0.1, "log_likelihood": -3, "stations": 2.5, "converged": true}', "'stations' must be"),
    ('{"n19": 1, "n19_sigma": 0.1, "log_likelihood": -3, "stations": true, "converged": true}', "'stations' must be"),
    ('{"n19": 1, "n19_sigma": 0.1, "log_likelihood": -3, "stations": -4, "converged": true}', "'stations' must be"),
    ("[1, 2]", "a JSON object is needed"),
])
def test_reading_bad_fits_names_the_line(tmp_path, line, message):
    path = tmp_path / "fits.jsonl"
    good = reco.Fit(1.5, 0.1, -3.0, 4, True).to_dict()
    path.write_text(json.dumps(good) + "\n" + line + "\n")
    with pytest.raises(ValueError, match=f"fits.jsonl:2: fit: {message}"):
        reco.read_fits(path)
    path.write_text(json.dumps(good) + "\n")
    assert reco.read_fits(path) == [reco.Fit(1.5, 0.1, -3.0, 4, True)]


def run_cli(*args, **kwargs):
    env = dict(os.environ, MPLBACKEND="Agg")
    return subprocess.run([sys.executable, "-m", "orvane.reco", *map(str, args)], capture_output=True, text=True,
                          env=env, **kwargs)


def model_options():
    return ["--tank-response", EXAMPLES / "SimpleTankResponse.xml", "--muon-profile",
            EXAMPLES / "ParametricMuonProfile.xml", "--em", EXAMPLES / "EMComponent" / "EMComponentZor.xml"]


def test_command_line_simulate_fit_closure(tmp_path, models):
    events_file, fits_file, plot = tmp_path / "events.jsonl", tmp_path / "fits.jsonl", tmp_path / "closure.png"
    shower = ["--theta", 70, "--phi", 10, "--n19", 1.5, "--events", 6, "--seed", 4]
    r = run_cli("simulate", *model_options(), *shower, "-o", events_file)
    assert r.returncode == 0, r.stderr
    events = reco.read_events(events_file)
    assert [e.to_dict() for e in events] == [
        e.to_dict() for e in reco.simulate(*models, theta=70 * deg, phi=10 * deg, n19=1.5, events=6, seed=4)]
    r = run_cli("fit", *model_options(), events_file, "-o", fits_file, "--threads", 3)
    assert r.returncode == 0, r.stderr
    lines = [json.loads(line) for line in fits_file.read_text().splitlines()]
    assert list(lines[0]) == ["n19", "n19_sigma", "n19_lower", "n19_upper", "log_likelihood", "stations", "converged",
                              "status", "core_m", "core_cov_m2"]
    assert [d["n19"] for d in lines] == [reco.fit(e, *models).n19 for e in events]
    assert reco.read_fits(fits_file) == [reco.fit(e, *models) for e in events]
    r = run_cli("fit", *model_options(), events_file, "-o", fits_file, "--fix-core")
    assert r.returncode == 0, r.stderr
    held = [json.loads(line) for line in fits_file.read_text().splitlines()]
    assert [d["n19"] for d in held] == [reco.fit(e, *models, fix_core=True).n19 for e in events]
    assert all(d["core_cov_m2"] is None for d in held)
    r = run_cli("closure", *model_options(), *shower, "--plot", plot, "--json")
    assert r.returncode == 0, r.stderr
    summary = json.loads(r.stdout)
    assert summary["events"] == 6 and set(summary) >= {"bias", "pull_mean", "pull_width", "resolution", "coverage",
                                                       "core_bias_m", "core_pull_width"}
    assert plot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    r = run_cli("simulate", *model_options(), *shower, "--saturation", 50, "--dead-fraction", 0.2)
    assert r.returncode == 0, r.stderr
    simulated = [reco.Event.from_dict(json.loads(line)) for line in r.stdout.splitlines()]
    assert simulated == reco.simulate(*models, theta=70 * deg, phi=10 * deg, n19=1.5, events=6, seed=4,
                                      saturation=50, dead_fraction=0.2)


def test_command_line_standard_output_carries_only_events():
    # The tabular model prints its progress on standard output while it builds.
    r = run_cli("simulate", "--tank-response", EXAMPLES / "TabularTankResponse.xml", "--muon-profile",
                EXAMPLES / "ParametricMuonProfile.xml", "--theta", 65, "--phi", 0, "--n19", 1, "--events", 2)
    assert r.returncode == 0, r.stderr
    assert [sorted(json.loads(line)) for line in r.stdout.splitlines()] == [
        ["core_true_m", "n19_true", "phi_rad", "stations", "theta_rad", "threshold_vem"]] * 2
    assert "TabularTankResponse" in r.stderr


def test_command_line_errors_are_one_line(tmp_path):
    r = run_cli("fit", *model_options(), tmp_path / "missing.jsonl")
    assert r.returncode == 1 and r.stdout == "" and len(r.stderr.strip().splitlines()) == 1
    r = run_cli("simulate", *model_options(), "--theta", 95, "--phi", 0, "--n19", 1)
    assert r.returncode == 1 and r.stdout == ""
    assert r.stderr.strip().splitlines()[-1].startswith("orvane.reco simulate: inclined shower simulation: zenith")


def test_command_line_closure_json_of_too_few_fits_is_json():
    # One event gives no spread: the estimates are not numbers, written as null.
    r = run_cli("closure", *model_options(), "--theta", 70, "--phi", 0, "--n19", 1, "--events", 1, "--json")
    assert r.returncode == 0, r.stderr
    summary = json.loads(r.stdout, parse_constant=lambda name: pytest.fail(f"{name} is not JSON"))
    assert summary["events"] == 1 and summary["bias"] == [None, None] and summary["pull_width"] == [None, None]


@pytest.mark.parametrize("args", [
    ["simulate", "--theta", 70, "--phi", 0, "--n19", 1],  # no models
    ["simulate", "--tank-response", "t.xml", "--muon-profile", "p.xml", "--theta", "seventy", "--phi", 0, "--n19", 1],
    ["fit", "--tank-response", "t.xml", "--muon-profile", "p.xml"],  # no events file
    ["closure", "--bogus"],
    ["nonsense"],
])
def test_command_line_usage_errors_are_one_line(args):
    r = run_cli(*args)
    assert r.returncode == 2 and r.stdout == ""
    lines = r.stderr.strip().splitlines()
    assert len(lines) == 1 and lines[0].startswith("python3 -m orvane.reco"), r.stderr


def test_without_em_model_and_with_wrong_objects(models):
    tank, profile, em = models
    event = three_station_event()
    assert reco.fit(event, tank, profile).stations == 3
    assert reco.log_likelihood(event, 1.0, tank, profile) != reco.log_likelihood(event, 1.0, tank, profile, em)
    with pytest.raises(TypeError, match="orvane.TankResponse"):
        reco.fit(event, profile, profile, em)
    with pytest.raises(TypeError, match="orvane.MuonProfile"):
        reco.log_likelihood(event, 1.0, tank, tank)
    with pytest.raises(TypeError, match="orvane.EMComponent"):
        reco.simulate(tank, profile, tank, theta=70 * deg, phi=0.0, n19=1)


def test_closure_plot_draws_the_ratios_and_pulls(models):
    import matplotlib

    matplotlib.use("Agg")
    import orvane.plot

    events = reco.simulate(*models, theta=70 * deg, phi=0.0, n19=1.0, events=20, seed=8)
    summary = reco.closure(events, reco.fit_events(events, *models, threads=2))
    assert summary["converged"] == 20 and len(summary["ratios"]) == 20
    ratio_ax, pull_ax = orvane.plot.closure(summary, label="test")
    heights, edges = np.histogram(summary["ratios"], bins=orvane.plot.CLOSURE_RATIO_BINS, density=True)
    drawn = ratio_ax.patches[0].get_path().vertices
    assert drawn[:, 1].max() == pytest.approx(heights.max())
    assert "test: bias" in ratio_ax.get_legend().get_texts()[0].get_text()
    assert [t.get_text() for t in pull_ax.get_legend().get_texts()][1] == "N(0, 1)"
    assert pull_ax.get_xlabel().startswith("pull")
