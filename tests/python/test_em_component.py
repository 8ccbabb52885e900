"""orvane.EMComponent against `orvane em-ratio --json`."""

import numpy as np
import pytest

import orvane
from orvane.units import deg

from conftest import EXAMPLES, orvane_json

CONFIGS = [
    (EXAMPLES / "EMComponent" / "EMComponentZor.xml", None),
    (EXAMPLES / "EMComponent" / "SimpleEMComponent.xml", None),
    (EXAMPLES / "EMComponent" / "EMComponents.xml", None),  # the first model element: EMComponentZor
    (EXAMPLES / "EMComponent" / "EMComponents.xml", "ZeroEMComponent"),
]


def model_option(element):
    return [] if element is None else ["--model", element]


@pytest.mark.parametrize("config,element", CONFIGS, ids=["zor", "simple", "default-element", "zero"])
def test_grid_equals_the_tool(config, element):
    model = orvane.EMComponent(config, element)
    for theta, phi, x, y in [(65, 0, 0, 1000), (72, 30, 500, -800), (55, 200, -300, 50)]:
        expected = orvane_json("em-ratio", "--config", config, *model_option(element), "--theta", theta,
                               "--phi", phi, "--x", x, "--y", y, "--grid", "50:6000:x1.4")
        assert model.name == expected["model"]
        points = expected["points"]
        xs = np.array([p["x_m"] for p in points])
        ys = np.array([p["y_m"] for p in points])
        np.testing.assert_array_equal(model.signal_ratio(xs, ys, theta * deg, phi * deg),
                                      [p["ratio"] for p in points])
        np.testing.assert_array_equal(model.total_signal_fraction(xs, ys, theta * deg, phi * deg),
                                      [p["em_fraction"] for p in points])
        assert [t / deg for t in model.theta_range] == expected["theta_range_deg"]


def test_one_station_and_broadcasting():
    config = EXAMPLES / "EMComponent" / "EMComponentZor.xml"
    model = orvane.EMComponent(config)
    expected = orvane_json("em-ratio", "--config", config, "--theta", 65, "--phi", 10, "--x", 300, "--y", 900)
    ratio = model.signal_ratio(300.0, 900.0, 65 * deg, 10 * deg)
    assert type(ratio) is float and ratio == expected["ratio"]
    thetas = np.array([[60], [70], [80]]) * deg
    grid = model.signal_ratio(np.array([100.0, 1000.0]), 0.0, thetas, 0.0)
    assert grid.shape == (3, 2)
    assert grid[2, 1] == model.signal_ratio(1000.0, 0.0, 80 * deg, 0.0)


def test_a_file_without_a_model_element(tmp_path):
    config = tmp_path / "none.xml"
    config.write_text("<Module><Nothing/></Module>")
    with pytest.raises(orvane.InvalidConfigurationError, match="SimpleEMComponent, EMComponentZor or ZeroEMComponent"):
        orvane.EMComponent(config)
    with pytest.raises(orvane.InvalidConfigurationError, match="unknown EMComponent class: Nothing"):
        orvane.EMComponent(config, "Nothing")


def test_stations_on_the_ray_are_the_tools():
    # One placement for the tool's --grid, the package and its plot: the library's.
    config = EXAMPLES / "EMComponent" / "EMComponentZor.xml"
    model = orvane.EMComponent(config)
    # 55 deg lies below the model's zeniths: the stations are placed at the clamped one.
    for theta, phi, x, y in [(65, 0, 0, 1000), (72, 30, 500, -800), (55, 200, -300, 50)]:
        points = orvane_json("em-ratio", "--config", config, "--theta", theta, "--phi", phi, "--x", x, "--y", y,
                             "--grid", "50:6000:x1.4")["points"]
        np.testing.assert_array_equal(orvane.geometry.log_spaced_distances(50, 6000, 15)[[0, -1]], [50, 6000])
        distances = orvane._orvane._parse_grid("50:6000:x1.4", "--grid")
        xs, ys = model.stations_on_ray(x, y, theta * deg, phi * deg, distances)
        np.testing.assert_array_equal(xs, [p["x_m"] for p in points])
        np.testing.assert_array_equal(ys, [p["y_m"] for p in points])
        np.testing.assert_array_equal(model.shower_plane_distance(xs, ys, theta * deg, phi * deg),
                                      [p["r_perp_m"] for p in points])
    with pytest.raises(ValueError, match="off the core"):
        model.stations_on_ray(0, 0, 1.2, 0, distances)
    with pytest.raises(ValueError, match="0 < rmin <= rmax"):
        orvane.geometry.log_spaced_distances(100, 10, 5)
    with pytest.raises(ValueError, match="at least one point"):
        orvane.geometry.log_spaced_distances(10, 100, 0)
    with pytest.raises(TypeError):
        orvane.geometry.log_spaced_distances(10, 100, 2.5)
