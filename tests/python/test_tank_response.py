# SPDX-License-Identifier: BSD-3-Clause
"""orvane.TankResponse against the orvane tool, broadcasting, errors, and
independent models."""

import sys

import numpy as np
import pytest

import orvane
from orvane.units import deg

from conftest import EXAMPLES, orvane_json

# (configuration, zenith [deg], distance [m], signal grid of --table)
CASES = {
    "simple": (EXAMPLES / "SimpleTankResponse.xml", 70, 1000, "0:8:0.5"),
    "tabular": (EXAMPLES / "TabularTankResponse.xml", 71, 870, "0:8:0.5"),
    "skelmar": (EXAMPLES / "SkelmarTankResponse.xml", 75, 1000, "0:8:0.5"),
}
_models = {}


def config_of(case, ondrel_inter_data):
    if case.startswith("ondrel"):
        name = "OndrelInterTankResponseSim.xml" if case.endswith("sim") else "OndrelInterTankResponse.xml"
        return ondrel_inter_data / name, 69, 450, "0.25:9:0.5"
    return CASES[case]


def model_of(config):
    # Built once per configuration: the tabular model takes a while.
    if config not in _models:
        _models[config] = orvane.TankResponse(config)
    return _models[config]


ALL_CASES = list(CASES) + ["ondrel", "ondrel-sim"]


def cdf_of(point, side="below"):
    """The model's CDF in a point of `orvane tank-response --json`, whose name
    says when it is the interpolated model's trigger probability."""
    if side == "above":
        return point["no_trigger_probability"] if "no_trigger_probability" in point else point["cdf_above"]
    return point["trigger_probability"] if "trigger_probability" in point else point["cdf"]


@pytest.mark.parametrize("case", ALL_CASES)
def test_fixed_muon_numbers_equal_the_tool(case, ondrel_inter_data):
    config, theta, r, table = config_of(case, ondrel_inter_data)
    model = model_of(config)
    for muons in (1, 3, 12):
        expected = orvane_json("tank-response", "--config", config, "--theta", theta, "--r", r,
                               "--muons", muons, "--table", table)
        curve = expected["curves"][0]
        signals = np.array([p["signal_vem"] for p in curve["points"]])
        np.testing.assert_array_equal(model.pdf(signals, theta * deg, r, muons),
                                      [p["pdf_per_vem"] for p in curve["points"]])
        np.testing.assert_array_equal(model.cdf(signals, theta * deg, r, muons),
                                      [cdf_of(p) for p in curve["points"]])
        assert model.mean(theta * deg, r, muons) == curve["mean_vem"]
        assert model.stdev(theta * deg, r, muons) == curve["stdev_vem"]
    assert model.name == expected["model"]
    # The tool prints the shortest degrees that give back the radians.
    assert list(model.theta_range) == [t * deg for t in expected["theta_range_deg"]]
    # An unbounded range is null in JSON.
    assert [None if r == sys.float_info.max else r for r in model.radius_range] == expected["r_range_m"]


@pytest.mark.parametrize("case", ALL_CASES)
def test_poisson_folds_equal_the_tool(case, ondrel_inter_data):
    config, theta, r, table = config_of(case, ondrel_inter_data)
    model = model_of(config)
    expected = orvane_json("tank-response", "--config", config, "--theta", theta, "--r", r,
                           "--mean-muons", 4.5, "--table", table)
    curve = expected["curves"][0]
    points = curve["points"]
    signals = np.array([p["signal_vem"] for p in points])
    np.testing.assert_array_equal(model.poisson_pdf(signals, theta * deg, r, 4.5), [p["pdf_per_vem"] for p in points])
    np.testing.assert_array_equal(model.poisson_cdf(signals, theta * deg, r, 4.5), [cdf_of(p) for p in points])
    np.testing.assert_array_equal(model.poisson_cdf(signals, theta * deg, r, 4.5, complement=True),
                                  [cdf_of(p, "above") for p in points])
    assert model.poisson_mean_stdev(theta * deg, r, 4.5) == (curve["mean_vem"], curve["stdev_vem"])


def test_arguments_broadcast_as_numpy_does():
    model = model_of(CASES["simple"][0])
    signal = np.linspace(0.5, 6, 4)
    muons = np.array([[1], [2], [3]])
    pdf = model.pdf(signal, [65 * deg, 70 * deg, 75 * deg, 80 * deg], 1000.0, muons)
    assert pdf.shape == (3, 4) and pdf.dtype == np.float64
    for i, n in enumerate(muons[:, 0]):
        for j, s in enumerate(signal):
            assert pdf[i, j] == model.pdf(s, (65 + 5 * j) * deg, 1000.0, int(n))
    # A broadcast (stride 0) and a non-contiguous argument walk like copies.
    theta = np.linspace(61, 87, 12)[::2].reshape(2, 3) * deg
    np.testing.assert_array_equal(model.cdf(2.0, theta, 500.0, 2),
                                  model.cdf(np.full((2, 3), 2.0), theta.copy(), np.full((2, 3), 500.0), 2))
    mean, stdev = model.poisson_mean_stdev(70 * deg, 1000.0, [[1.5, 2.5]])
    assert mean.shape == stdev.shape == (1, 2)
    assert model.pdf(np.empty((0, 3)), 1.2, 1000.0, 1).shape == (0, 3)
    with pytest.raises(ValueError):
        model.pdf(np.ones(3), np.ones(4), 1000.0, 1)


def test_scalars_give_floats_and_arrays_give_arrays():
    model = model_of(CASES["simple"][0])
    assert type(model.pdf(2.0, 1.2, 1000.0, 3)) is float
    assert type(model.mean(np.float64(1.2), np.array(1000.0), np.int64(3))) is float
    assert type(model.poisson_mean_stdev(1.2, 1000.0, 2.5)[0]) is float
    assert isinstance(model.pdf([2.0], 1.2, 1000.0, 3), np.ndarray)
    assert model.cdf([[2.0]], 1.2, 1000.0, np.uint8(3)).shape == (1, 1)


# Scalar calls of Python floats and ints take a fast path past numpy's
# broadcasting; every spelling of the same point gives the same float.
SCALAR_SPELLINGS = [
    (2.5, 1.2, 600.0, 3), (2.5, 1.2, 600, 3.0), (np.float64(2.5), np.float64(1.2), 600.0, np.int64(3)),
    (np.array(2.5), np.array(1.2), np.array(600.0), np.array(3)), (2.5, 1.2, 600.0, np.uint8(3)),
    (2.5, 1.2, 600.0, 2 ** 70 // 2 ** 68 - 1), (True + 1.5, 1.2, 600.0, 3),
]


@pytest.mark.parametrize("case", ["simple", "tabular"])
def test_scalar_calls_give_the_broadcast_value_in_every_spelling(case):
    model = model_of(CASES[case][0])
    for method in ("pdf", "cdf"):
        expected = getattr(model, method)([2.5], [1.2], [600.0], [3])[0]
        for spelling in SCALAR_SPELLINGS:
            value = getattr(model, method)(*spelling)
            assert type(value) is float and value == expected, (method, spelling)
    for method in ("poisson_pdf", "poisson_cdf"):
        expected = getattr(model, method)([2.5], [1.2], [600.0], [3.0])[0]
        for spelling in SCALAR_SPELLINGS:
            value = getattr(model, method)(*spelling)
            assert type(value) is float and value == expected, (method, spelling)
    assert model.poisson_cdf(2.5, 1.2, 600.0, 3.0, True) == model.poisson_cdf([2.5], 1.2, 600.0, 3.0, True)[0]
    assert model.poisson_cdf(2.5, 1.2, 600.0, 3.0, True) != model.poisson_cdf(2.5, 1.2, 600.0, 3.0)
    with pytest.raises(ValueError, match="mean_muons"):
        model.poisson_pdf(2.5, 1.2, 600.0, 2e9)
    assert model.mean(1.2, 600.0, 3) == model.mean([1.2], 600.0, 3)[0]
    assert model.stdev(1.2, 600.0, 3) == model.stdev([1.2], 600.0, 3)[0]
    assert model.pdf(muons=3, r=600.0, theta=1.2, signal=2.5) == model.pdf(2.5, 1.2, 600.0, 3)
    with pytest.raises(TypeError):
        model.pdf(None, 1.2, 600.0, 3)
    with pytest.raises(TypeError):
        model.pdf(2.5, 1.2, 600.0)
    with pytest.raises(TypeError):
        type(model).pdf(object(), 2.5, 1.2, 600.0, 3)
    with pytest.raises(ValueError, match="muons must be whole numbers >= 0"):
        model.pdf(2.5, 1.2, 600.0, 2 ** 70)


@pytest.mark.parametrize("muons", [-1, 1.5, np.nan, np.inf, [1, 2, -3], 2.0 ** 64])
def test_muon_counts_must_be_whole_numbers(muons):
    model = model_of(CASES["simple"][0])
    with pytest.raises(ValueError, match="muons must be whole numbers >= 0"):
        model.pdf(2.0, 1.2, 1000.0, muons)
    assert model.mean(1.2, 1000.0, np.array([0, 2.0 ** 53])).shape == (2,)


def simple_config(folder, name, mean_correction):
    path = folder / name
    path.write_text("<SimpleTankResponse>"
                    f"<ParameterMean> {mean_correction} 0 0 0 0 0 </ParameterMean>"
                    "<ParameterSigma unit='m^2'> 1.4847817 -0.029286507 0.001601203 -3.1740175e-05 "
                    "2.9689012e-07 </ParameterSigma></SimpleTankResponse>")
    return path


def test_two_configurations_give_two_models(tmp_path, ondrel_inter_data):
    plain = orvane.TankResponse(simple_config(tmp_path, "plain.xml", 0))
    raised = orvane.TankResponse(simple_config(tmp_path, "raised.xml", 0.25))
    assert raised.mean(70 * deg, 1000, 2) == pytest.approx(1.25 * plain.mean(70 * deg, 1000, 2), rel=1e-15)
    assert plain.mean(70 * deg, 1000, 2) == orvane.TankResponse(simple_config(tmp_path, "again.xml", 0)).mean(
        70 * deg, 1000, 2)
    # The data and simulation sets of one model class side by side.
    data = model_of(ondrel_inter_data / "OndrelInterTankResponse.xml")
    sim = model_of(ondrel_inter_data / "OndrelInterTankResponseSim.xml")
    assert data.cdf(1.0, 70 * deg, 450, 2) != sim.cdf(1.0, 70 * deg, 450, 2)


def test_element_picks_the_model_inside_a_larger_file(tmp_path):
    config = tmp_path / "module.xml"
    config.write_text(
        "<Module><Other/><Models>"
        f"{simple_config(tmp_path, 'a.xml', 0.5).read_text()}</Models></Module>")
    model = orvane.TankResponse(config, element="SimpleTankResponse")
    assert model.name == "SimpleTankResponse"
    assert model.mean(0, 0, 1) == 1.5
    with pytest.raises(orvane.InvalidConfigurationError, match="no element <Tabular>"):
        orvane.TankResponse(config, element="Tabular")
    with pytest.raises(orvane.NonExistentComponentError, match="^unknown TankResponse class: Module$"):
        orvane.TankResponse(config)


def write(folder, name, text):
    path = folder / name
    path.write_text(text)
    return path


BAD_CONFIGURATIONS = [
    # (file name, text, exception, part of the message)
    ("unknown.xml", "<Foo/>", orvane.NonExistentComponentError, "unknown TankResponse class: Foo"),
    ("broken.xml", "<SimpleTankResponse><ParameterMean>", orvane.XMLParseError, "broken.xml"),
    ("short.xml", "<SimpleTankResponse>\n<ParameterMean>0 0</ParameterMean>"
                  "<ParameterSigma>1 0 0 0 0</ParameterSigma></SimpleTankResponse>",
     orvane.InvalidConfigurationError, "short.xml:2"),
    ("unit.xml", "<SimpleTankResponse><ParameterMean unit='parsec'>0 0 0 0 0 0</ParameterMean>"
                 "<ParameterSigma>1 0 0 0 0</ParameterSigma></SimpleTankResponse>",
     orvane.InvalidConfigurationError, "parsec"),
    ("tabular.xml", "<TabularTankResponse><NMuons>3</NMuons><DataFile>d.xml</DataFile>"
                    "<PDFSmoothing>1</PDFSmoothing></TabularTankResponse>",
     orvane.InvalidConfigurationError, 'attribute "ds"'),
    ("skelmar.xml", "<SkelmarTankResponse><DataFile>garbage.root</DataFile></SkelmarTankResponse>",
     orvane.NoDataForModelError, "garbage.root"),
]


@pytest.mark.parametrize("name,text,error,message", BAD_CONFIGURATIONS, ids=[c[0] for c in BAD_CONFIGURATIONS])
def test_bad_configurations_raise_the_library_errors(tmp_path, name, text, error, message):
    write(tmp_path, "d.xml", "<data><node x='60' y='2'>1 2</node><node x='70' y='2' ds='1'>1</node></data>")
    write(tmp_path, "garbage.root", "not a ROOT file at all")
    with pytest.raises(error) as raised:
        orvane.TankResponse(write(tmp_path, name, text))
    assert isinstance(raised.value, orvane.Error)
    assert message in str(raised.value)


MISSING_DATA = [
    ("TabularTankResponse", "<NMuons>3</NMuons><DataFile>none.xml</DataFile><PDFSmoothing>1</PDFSmoothing>",
     "none.xml"),
    ("SkelmarTankResponse", "<DataFile>sub/none.root</DataFile>", "sub/none.root"),
    ("OndrelInterTankResponse", "<Simulation>false</Simulation><DataFile>none.root</DataFile>"
     "<DataSilentFile>s.txt</DataSilentFile><DataSilentSimFile>s.txt</DataSilentSimFile>"
     "<TriggerParameters>3.5 5</TriggerParameters><TriggerSimParameters>3.5 4</TriggerSimParameters>",
     "none.root"),
]


@pytest.mark.parametrize("model,children,missing", MISSING_DATA, ids=[c[0] for c in MISSING_DATA])
def test_missing_files_are_file_not_found(tmp_path, model, children, missing):
    config = write(tmp_path, "config.xml", f"<{model}>{children}</{model}>")
    with pytest.raises(FileNotFoundError) as raised:
        orvane.TankResponse(config)
    assert raised.value.filename == str(tmp_path / missing)
    assert "config.xml" in str(raised.value)
    with pytest.raises(FileNotFoundError) as raised:
        orvane.TankResponse(tmp_path / "absent.xml")
    assert raised.value.filename == str(tmp_path / "absent.xml")


def test_threads_evaluate_one_model_side_by_side():
    # The C++ loops run without the GIL: several threads share one model.
    from concurrent.futures import ThreadPoolExecutor

    model = model_of(CASES["tabular"][0])
    signal = np.linspace(0, 10, 20000)
    expected = [model.pdf(signal, (61 + k) * deg, 900.0, 1 + k % 5) for k in range(8)]
    with ThreadPoolExecutor(4) as pool:
        results = list(pool.map(lambda k: model.pdf(signal, (61 + k) * deg, 900.0, 1 + k % 5), range(8)))
    for got, want in zip(results, expected):
        np.testing.assert_array_equal(got, want)
