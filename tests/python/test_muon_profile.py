# SPDX-License-Identifier: BSD-3-Clause
"""orvane.MuonProfile against `orvane muon-profile --json`; arrays are the
calls made one after the other."""

import numpy as np
import pytest

import orvane
from orvane.units import EeV, deg

from conftest import EXAMPLES, orvane_json

CONFIGS = [EXAMPLES / "ParametricMuonProfile.xml", EXAMPLES / "OndrelMuonProfile.xml"]


@pytest.mark.parametrize("config", CONFIGS, ids=["parametric", "ondrel"])
def test_map_equals_the_tool(config):
    profile = orvane.MuonProfile(config)
    expected = orvane_json("muon-profile", "--config", config, "--theta", 66, "--phi", 30, "--energy", 3e19,
                           "--map", "--grid", "-4000:4000:500")
    assert profile.name == expected["model"]
    x, y = np.meshgrid(expected["x_m"], expected["y_m"])
    np.testing.assert_array_equal(profile.n_muon(x, y, 66 * deg, 30 * deg, 3e19), expected["mean_muons"])


@pytest.mark.parametrize("config", CONFIGS, ids=["parametric", "ondrel"])
def test_station_equals_the_tool(config):
    profile = orvane.MuonProfile(config)
    for theta, phi, x, y in [(70, 0, 0, 1000), (63, 40, 1500, -800), (80, 300, -200, 2500)]:
        expected = orvane_json("muon-profile", "--config", config, "--theta", theta, "--phi", phi,
                               "--energy", 1e19, "--x", x, "--y", y)
        # The tool asks in this order; the histogram model's energy depends on it.
        assert profile.n_muon(x, y, theta * deg, phi * deg, 10 * EeV) == expected["mean_muons"]
        assert profile.theta_muon(x, y, theta * deg, phi * deg, 10 * EeV) / deg == expected["muon_theta_deg"]
        assert profile.energy_muon(x, y, theta * deg, phi * deg, 10 * EeV) == expected["muon_energy_ev"]
        # The tool prints the shortest degrees that give back the radians.
        assert list(profile.theta_range) == [t * deg for t in expected["theta_range_deg"]]


LAYOUTS = {"C": np.ascontiguousarray, "Fortran": np.asfortranarray, "reversed": lambda a: a[::-1, ::-1].copy()[::-1, ::-1]}


@pytest.mark.parametrize("layout", sorted(LAYOUTS))
@pytest.mark.parametrize("config", CONFIGS, ids=["parametric", "ondrel"])
def test_arrays_are_evaluated_in_c_order(config, layout):
    # The memory layout of the arguments changes nothing.
    x = LAYOUTS[layout](np.array([[0.0, 800.0, -1200.0], [2000.0, 0.0, 300.0]]))
    theta = np.array([65.0, 72.0, 65.0]) * deg
    queries = ["n_muon", "theta_muon", "energy_muon"]
    together = orvane.MuonProfile(config)
    one_by_one = orvane.MuonProfile(config)
    for query in queries:
        result = getattr(together, query)(x, 900.0, theta, 0.3, 10 * EeV)
        assert result.shape == (2, 3)
        for i in range(2):
            for j in range(3):
                assert result[i, j] == getattr(one_by_one, query)(x[i, j], 900.0, theta[j], 0.3, 10 * EeV)


def test_missing_density_file(tmp_path):
    config = tmp_path / "profile.xml"
    text = (EXAMPLES / "OndrelMuonProfile.xml").read_text().replace("OndrelMuonDensity.root", "maps/none.root")
    config.write_text(text)
    with pytest.raises(FileNotFoundError) as raised:
        orvane.MuonProfile(config)
    assert raised.value.filename == str(tmp_path / "maps" / "none.root")
    with pytest.raises(orvane.InvalidConfigurationError, match="unknown MuonProfile class: Nothing"):
        config.write_text("<Nothing/>")
        orvane.MuonProfile(config)


def test_threads_sharing_a_profile_take_turns():
    # Each call is evaluated whole before another thread's: the per-shower
    # state of one call is never another's.
    from concurrent.futures import ThreadPoolExecutor

    config = EXAMPLES / "OndrelMuonProfile.xml"
    shared = orvane.MuonProfile(config)
    x = np.linspace(-3000, 3000, 2000)
    showers = [(60 + 2 * k) * deg for k in range(8)]
    expected = [orvane.MuonProfile(config).energy_muon(x, 500.0, theta, 0.4, 10 * EeV) for theta in showers]
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda theta: shared.energy_muon(x, 500.0, theta, 0.4, 10 * EeV), showers))
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got, want)
