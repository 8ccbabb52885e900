# SPDX-License-Identifier: BSD-3-Clause
"""The tool's warnings and hints, given by the Python package: one table of
queries outside a model's range, each run through the orvane tool (degrees
on the command line) and through Python (radians), which must say the same
sentence: the tool as "orvane: warning: <sentence>", Python as one
orvane.RangeWarning "<argument>: <sentence>" per call and argument."""

import warnings

import numpy as np
import pytest

import orvane
from orvane.units import deg

from conftest import EXAMPLES, run_orvane

SIMPLE = EXAMPLES / "SimpleTankResponse.xml"
TABULAR = EXAMPLES / "TabularTankResponse.xml"
ZOR = EXAMPLES / "EMComponent" / "EMComponentZor.xml"
PARAMETRIC = EXAMPLES / "ParametricMuonProfile.xml"
ONDREL = EXAMPLES / "OndrelMuonProfile.xml"
STATION = {"x": 0.0, "y": 1000.0}


def tank(config, theta, r):
    return (["tank-response", "--config", config, "--theta", theta, "--r", r, "--muons", 3],
            lambda: orvane.TankResponse(config).mean(theta * deg, r, 3))


def em(config, theta):
    return (["em-ratio", "--config", config, "--theta", theta, "--phi", 0, "--x", 0, "--y", 1000],
            lambda: orvane.EMComponent(config).signal_ratio(0.0, 1000.0, theta * deg, 0.0))


def profile(config, theta, y=1000):
    return (["muon-profile", "--config", config, "--theta", theta, "--phi", 0, "--energy", 1e19, "--x", 0, "--y", y],
            lambda: orvane.MuonProfile(config).n_muon(0.0, float(y), theta * deg, 0.0, 1e19))


# (query, the argument Python names, the sentence both say; None: neither warns)
CASES = [
    (tank(SIMPLE, 95, 1000), "theta", "zenith 95 deg is outside the range 60 to 88 deg of SimpleTankResponse, which "
                                      "evaluates its formulas there unchanged (the values can be unphysical)"),
    # The simple model does not use the distance: no warning of it.
    (tank(SIMPLE, 70, 5000), None, None),
    (tank(TABULAR, 30, 1000), "theta", "zenith 30 deg is outside the range 60 to 88 deg of TabularTankResponse, "
                                       "which takes the values at the nearest edge"),
    (tank(TABULAR, 70, 5000), "r", "distance 5000 m is outside the range 100 to 2511.89 m of TabularTankResponse, "
                                   "which takes the values at the nearest edge"),
    (em(ZOR, 50), "theta", "zenith 50 deg is outside the range 60 to 89 deg of EMComponentZor, which takes the "
                           "values at the nearest edge, 60 deg"),
    (em(ZOR, 70), None, None),
    (profile(PARAMETRIC, 50), "theta", "zenith 50 deg is outside the range 60 to 88 deg of ParametricMuonProfile, "
                                       "which takes the profile of the nearest edge"),
    (profile(ONDREL, 80), "theta", "zenith 80 deg is outside the range 60 to 76 deg of OndrelMuonProfile, which "
                                   "takes the profile of the nearest edge"),
    # Stations where a profile extrapolates: Python names both coordinates.
    (profile(PARAMETRIC, 70, 9000), "x, y", "station (0, 9000) m lies beyond its radiusMax of 4000 m in the shower "
                                            "plane: ParametricMuonProfile extrapolates the muon number there"),
    (profile(ONDREL, 70, 5000), "x, y", "station (0, 5000) m lies beyond its density maps (3950 m from the core "
                                        "along x' or y'): OndrelMuonProfile extrapolates the muon number there"),
]


def tool_warnings(arguments, about=("",)):
    """The tool's warnings, those containing one of `about`."""
    stderr = run_orvane(*arguments).stderr
    prefix = "orvane: warning: "
    return [line[len(prefix):] for line in stderr.splitlines()
            if line.startswith(prefix) and any(a in line for a in about)]


def python_warnings(call):
    orvane.set_library_output("quiet")
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        call()
    return [w for w in caught if issubclass(w.category, orvane.RangeWarning)]


@pytest.mark.parametrize("query, argument, sentence", CASES, ids=[f"case{i}" for i in range(len(CASES))])
def test_the_tool_and_python_say_the_same(query, argument, sentence):
    arguments, call = query
    assert tool_warnings(arguments, (" is outside the range ", " lies beyond ")) == ([sentence] if sentence else [])
    caught = python_warnings(call)
    assert [str(w.message) for w in caught] == ([f"{argument}: {sentence}"] if sentence else [])
    assert all(w.filename == __file__ for w in caught)  # the caller's line, not the package's


def test_a_range_warning_is_a_user_warning_once_per_call_and_argument():
    assert issubclass(orvane.RangeWarning, UserWarning)
    model = orvane.TankResponse(TABULAR)
    caught = python_warnings(lambda: model.pdf(4.0, np.array([30, 70, 95, 50]) * deg, [1000.0, 5000.0, 50.0, 1.0], 3))
    assert [str(w.message) for w in caught] == [
        "theta: zenith 30 deg is outside the range 60 to 88 deg of TabularTankResponse, which takes the values at the "
        "nearest edge (3 of 4 values)",
        "r: distance 5000 m is outside the range 100 to 2511.89 m of TabularTankResponse, which takes the values at the "
        "nearest edge (3 of 4 values)"]
    with warnings.catch_warnings():
        warnings.simplefilter("error", orvane.RangeWarning)
        with pytest.raises(orvane.RangeWarning):
            model.mean(30 * deg, 1000.0, 3)
        assert model.mean(70 * deg, 1000.0, 3) > 0


# A zenith of 2 rad or more is degrees taken for radians (the tool's hint
# for the reverse: "did you mean radians? --theta is in degrees"); a negative
# distance is no distance.
ERRORS = [
    (lambda m: m.pdf(4.0, 70, 1000.0, 3), "theta 70 rad is not a zenith (2 rad or more): did you mean degrees? "
                                          "multiply by orvane.units.deg"),
    (lambda m: m.mean([1.2, 2.0], 1000.0, 3), "theta 2 rad is not a zenith (2 rad or more): did you mean degrees? "
                                              "multiply by orvane.units.deg"),
    (lambda m: m.poisson_cdf(4.0, 70 * deg, -1000.0, 2.5), "r -1000 m is negative: a distance from the shower axis "
                                                          "is 0 or more [m]"),
    (lambda m: m.stdev(70 * deg, [1000.0, -0.5], 3), "r -0.5 m is negative: a distance from the shower axis is 0 or "
                                                     "more [m]"),
]


@pytest.mark.parametrize("call, message", ERRORS)
def test_degrees_for_radians_and_negative_distances_are_errors(call, message):
    with pytest.raises(ValueError) as error:
        call(orvane.TankResponse(SIMPLE))
    assert str(error.value) == message


def test_other_models_take_degrees_for_radians_as_an_error_too():
    hint = "theta 66 rad is not a zenith (2 rad or more): did you mean degrees? multiply by orvane.units.deg"
    with pytest.raises(ValueError, match=r"^theta 66 rad is not a zenith"):
        orvane.EMComponent(ZOR).signal_ratio(0.0, 1000.0, 66, 0.0)
    with pytest.raises(ValueError) as error:
        orvane.MuonProfile(PARAMETRIC).n_muon(0.0, 1000.0, 66, 0.0, 1e19)
    assert str(error.value) == hint
    # The tool's own hint, for a zenith in degrees that looks like radians.
    assert tool_warnings(tank(SIMPLE, 1.22, 1000)[0])[0] == "zenith 1.22 deg: did you mean radians? --theta is in degrees"


@pytest.mark.parametrize("config, cls, element, use", [(PARAMETRIC, orvane.TankResponse, None, "MuonProfile"),
                                                       (ONDREL, orvane.TankResponse, None, "MuonProfile"),
                                                       (SIMPLE, orvane.MuonProfile, None, "TankResponse"),
                                                       (SIMPLE, orvane.EMComponent, "SimpleTankResponse",
                                                        "TankResponse")])
def test_a_configuration_of_another_family_names_the_class_to_use(config, cls, element, use):
    with pytest.raises(orvane.InvalidConfigurationError, match=rf" model: use orvane\.{use} for it, not orvane\."):
        cls(config, element)
