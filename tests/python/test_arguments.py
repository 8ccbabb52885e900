# SPDX-License-Identifier: BSD-3-Clause
"""The numeric arguments of every evaluation function: broadcast exactly as
numpy broadcasts, walked in C order whatever the memory layout, any real
dtype read as float64, and what is no real number refused."""

import itertools
import re

import numpy as np
import pytest

import orvane
import orvane.geometry
from orvane.units import GeV, deg

from conftest import EXAMPLES

SHAPES = [(), (0,), (1,), (3,), (1, 3), (3, 1), (2, 3), (0, 1), (1, 0), (0, 3), (2, 1, 3), (4, 1, 1), (1, 1, 1, 1)]


@pytest.fixture(scope="module")
def simple():
    return orvane.TankResponse(EXAMPLES / "SimpleTankResponse.xml")


@pytest.fixture(scope="module")
def zor():
    return orvane.EMComponent(EXAMPLES / "EMComponent" / "EMComponentZor.xml")


def test_shapes_broadcast_as_numpy_broadcasts_them(simple):
    for shapes in itertools.product(SHAPES, repeat=3):
        try:
            expected = np.broadcast_shapes(*shapes)
        except ValueError:
            with pytest.raises(ValueError, match="could not be broadcast"):
                simple.pdf(np.full(shapes[0], 2.0), np.full(shapes[1], 1.2), np.full(shapes[2], 900.0), 1)
            continue
        result = simple.pdf(np.full(shapes[0], 2.0), np.full(shapes[1], 1.2), np.full(shapes[2], 900.0), 1)
        if expected == ():
            assert type(result) is float, shapes
        else:
            assert isinstance(result, np.ndarray) and result.shape == expected and result.dtype == np.float64, shapes
            assert result.flags.c_contiguous and result.flags.writeable


def test_each_element_is_the_call_made_alone(simple):
    rng = np.random.default_rng(3)
    signal = rng.uniform(0, 8, (4, 1, 5))
    theta = rng.uniform(61, 87, (3, 1)) * deg
    muons = np.array([1, 2, 3, 4, 5])
    pdf = simple.pdf(signal, theta, 1000.0, muons)
    assert pdf.shape == (4, 3, 5)
    for i, j, k in np.ndindex(pdf.shape):
        assert pdf[i, j, k] == simple.pdf(float(signal[i, 0, k]), float(theta[j, 0]), 1000.0, int(muons[k]))


LAYOUTS = {
    "reversed": lambda a: a[::-1],
    "every other": lambda a: np.repeat(a, 2)[::2],
    "Fortran order": lambda a: np.asfortranarray(np.tile(a, (2, 1))),
    "broadcast view": lambda a: np.broadcast_to(a, (2, a.size)),
    "big-endian": lambda a: a.astype(">f8"),
    "float32": lambda a: a.astype(np.float32),
    "unaligned field": lambda a: np.rec.fromarrays([np.zeros(a.size, "i1"), a], names="pad,value")["value"],
    "read-only": lambda a: np.frombuffer(a.tobytes()),
}


@pytest.mark.parametrize("layout", sorted(LAYOUTS))
def test_any_layout_gives_the_values_of_a_plain_copy(simple, layout):
    signal = np.linspace(0.5, 7, 6)
    given = LAYOUTS[layout](signal)
    plain = np.array(given, dtype=np.float64, order="C")
    np.testing.assert_array_equal(simple.pdf(given, 70 * deg, 1000.0, 2), simple.pdf(plain, 70 * deg, 1000.0, 2))


def test_whole_numbers_and_booleans_are_numbers(simple):
    muons = np.array([1, 2, 3])
    expected = simple.mean(70 * deg, 1000.0, muons.astype(float))
    for dtype in (np.int8, np.uint16, np.int64, np.uint64, np.float16, np.longdouble):
        np.testing.assert_array_equal(simple.mean(70 * deg, 1000.0, muons.astype(dtype)), expected)
    assert simple.mean(70 * deg, 1000, True) == simple.mean(70 * deg, 1000.0, 1)
    assert simple.pdf(2, 1, 1000, 1) == simple.pdf(2.0, 1.0, 1000.0, 1)
    assert simple.pdf(2 ** 70, 1.2, 1000.0, 1) == simple.pdf(2.0 ** 70, 1.2, 1000.0, 1)


NOT_NUMBERS = [
    (None, "NoneType"),
    ("2.5", "str"),
    (b"2.5", "bytes"),
    ([1.0, None], "an array of dtype object"),
    (["1", "2"], "an array of dtype <U1"),
    (1 + 2j, "complex"),
    (np.array([1 + 0j]), "an array of dtype complex128"),
    (np.datetime64("2024-01-01"), "datetime64"),
    (np.array([3], dtype="timedelta64[s]"), "an array of dtype timedelta64[s]"),
    ({"signal": 2}, "dict"),
]


@pytest.mark.parametrize("value,found", NOT_NUMBERS, ids=[f for _, f in NOT_NUMBERS])
def test_what_is_no_real_number_is_a_type_error(simple, zor, value, found):
    # numpy.asarray(value, float64) would make NaN of None and 2.5 of "2.5".
    with pytest.raises(TypeError, match=re.escape(f"signal must be real numbers (bool, int or float), not {found}")):
        simple.pdf(value, 1.2, 1000.0, 1)
    with pytest.raises(TypeError, match="^mean_muons must be real numbers"):
        simple.poisson_mean_stdev(1.2, 1000.0, value)
    with pytest.raises(TypeError, match="^phi must be real numbers"):
        zor.signal_ratio(100.0, 200.0, 1.2, value)
    with pytest.raises(TypeError, match="^y must be real numbers"):
        orvane.geometry.r_perpendicular(1.0, value, 1.2, 0.0)


def test_a_masked_array_is_refused_not_read_past_its_mask(simple):
    masked = np.ma.masked_array([1.0, 2.0], mask=[False, True])
    with pytest.raises(TypeError, match="signal: a masked array's mask would be ignored"):
        simple.pdf(masked, 1.2, 1000.0, 1)
    assert simple.pdf(masked.filled(np.nan), 1.2, 1000.0, 1)[1] != simple.pdf(2.0, 1.2, 1000.0, 1)


def test_every_class_broadcasts_and_refuses_alike(zor):
    profile = orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml")
    simulator = orvane.TankSimulator(EXAMPLES / "TabulatedTankSimulator", seed=1)
    x = np.array([[100.0], [800.0]])
    theta = np.array([62.0, 70.0, 78.0]) * deg
    for values in (profile.n_muon(x, 300.0, theta, 0.2, 1e19), zor.total_signal_fraction(x, 300.0, theta, 0.2),
                   zor.shower_plane_distance(x, 300.0, theta, 0.2), orvane.geometry.psi_perpendicular(x, 300.0, theta, 0.2),
                   simulator.mean_pe("muon", x * GeV, theta)):
        assert values.shape == (2, 3) and values.dtype == np.float64
    with pytest.raises(ValueError, match="could not be broadcast"):
        profile.n_muon(np.ones(2), np.ones(3), 1.2, 0.0, 1e19)
    with pytest.raises(TypeError, match="^energy must be real numbers"):
        profile.energy_muon(100.0, 0.0, 1.2, 0.0, "1e19")
    with pytest.raises(TypeError, match="^energy must be real numbers"):
        simulator.pe("muon", None, 0.3)
    with pytest.raises(ValueError, match="could not be broadcast"):
        simulator.pe("muon", np.ones(2) * GeV, np.ones(3), size=None)
