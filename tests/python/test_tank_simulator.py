# SPDX-License-Identifier: BSD-3-Clause
"""orvane.TankSimulator: seeded sampling, the tool's numbers, and table
files that cannot be read (an exception, never the end of the process)."""

import math
import shutil

import numpy as np
import pytest

import orvane
from orvane.units import GeV

from conftest import EXAMPLES, run_orvane

DATA = EXAMPLES / "TabulatedTankSimulator"


@pytest.fixture(scope="module")
def simulator():
    return orvane.TankSimulator(DATA, seed=7)


def tool_histogram(particle, energy_gev, theta_deg, samples, seed):
    """{photoelectrons: count} and the number of decays `orvane pe --samples` prints."""
    lines = run_orvane("pe", "--data", DATA, "--particle", particle, "--energy", energy_gev, "--theta", theta_deg,
                       "--samples", samples, "--seed", seed).stdout.splitlines()
    start = lines.index("# photoelectrons  samples") + 1
    histogram = {}
    for line in lines[start:]:
        if line.startswith("samples"):
            return histogram, int(line.split("decayed")[1].split()[0])
        pe, count = map(int, line.split())
        histogram[pe] = count
    raise AssertionError("no summary line")


@pytest.mark.parametrize("particle,energy,theta", [("muon", 0.3, 60), ("electron", 0.05, 30), ("gamma", 2, 75)])
def test_seeded_samples_equal_the_tool(particle, energy, theta):
    simulator = orvane.TankSimulator(DATA, seed=11)
    # The tool converts degrees as the grid nodes are: x * pi / 180.
    samples = simulator.pe(particle, energy * GeV, theta * math.pi / 180, size=3000)
    assert samples.dtype == np.int64 and samples.shape == (3000,)
    expected, decays = tool_histogram(particle, energy, theta, 3000, 11)
    values, counts = np.unique(samples, return_counts=True)
    assert dict(zip(values.tolist(), counts.tolist())) == expected
    assert simulator.decayed.dtype == np.bool_ and int(simulator.decayed.sum()) == decays


def test_the_same_seed_gives_the_same_samples():
    first = orvane.TankSimulator(DATA, seed=2024)
    second = orvane.TankSimulator(DATA, seed=2024)
    a = first.pe("muon", 1 * GeV, 0.5, size=(20, 50))
    b = second.pe("muon", 1 * GeV, 0.5, size=(20, 50))
    np.testing.assert_array_equal(a, b)
    np.testing.assert_array_equal(first.decayed, second.decayed)
    assert a.shape == first.decayed.shape == (20, 50)
    # The stream goes on: the next draw differs, and another seed differs.
    assert not np.array_equal(first.pe("muon", 1 * GeV, 0.5, size=(20, 50)), a)
    assert not np.array_equal(orvane.TankSimulator(DATA, seed=2025).pe("muon", 1 * GeV, 0.5, size=(20, 50)), a)
    unseeded = orvane.TankSimulator(DATA)
    again = orvane.TankSimulator(DATA, seed=unseeded.seed)
    np.testing.assert_array_equal(unseeded.pe("gamma", 0.1 * GeV, 0.2, size=100),
                                  again.pe("gamma", 0.1 * GeV, 0.2, size=100))


def test_shapes_and_types(simulator):
    one = simulator.pe("muon", 3 * GeV, 1.0)
    assert type(one) is int and type(simulator.decayed) is bool
    per_point = simulator.pe("electron", np.array([0.01, 0.1, 1.0]) * GeV, [[0.1], [1.2]])
    assert per_point.shape == (2, 3) and simulator.outside_range.shape == (2, 3)
    assert simulator.pe("gamma", [0.1 * GeV, 1 * GeV], 0.3, size=(4, 2)).shape == (4, 2)
    with pytest.raises(ValueError):
        simulator.pe("gamma", [0.1 * GeV, 1 * GeV], 0.3, size=3)
    assert simulator.pe("muon", 1 * GeV, 0.3, size=0).shape == (0,)
    outside = simulator.pe("muon", 1e6 * GeV, 0.3)
    assert simulator.outside_range is True and outside > 0


def test_means_equal_the_tool(simulator):
    for particle, energy, theta in [("muon", 3, 60), ("electron", 0.05, 30), ("gamma", 0.7, 12)]:
        output = run_orvane("pe", "--data", DATA, "--particle", particle, "--energy", energy, "--theta", theta,
                            "--mean").stdout
        line = next(line for line in output.splitlines() if line.startswith("mean "))
        mean = simulator.mean_pe(particle, energy * GeV, theta * math.pi / 180)
        assert type(mean) is float
        assert f"mean {mean:.6g} photoelectrons" in line
    means = simulator.mean_pe("muon", np.array([1.0, 10.0]) * GeV, [[0.0], [0.5], [1.0]])
    assert means.shape == (3, 2)
    assert means[1, 1] == simulator.mean_pe("muon", 10 * GeV, 0.5)


@pytest.mark.parametrize("arguments,message", [
    (("proton", 1e9, 0.1), "particle must be"),
    (("muon", 0.0, 0.1), "energy must be a positive"),
    (("muon", -1e9, 0.1), "energy must be a positive"),
    (("muon", 1e9, np.nan), "theta must be a finite"),
])
def test_bad_arguments(simulator, arguments, message):
    with pytest.raises(ValueError, match=message):
        simulator.pe(*arguments)
    with pytest.raises(ValueError, match=message):
        simulator.mean_pe(*arguments)


def test_seed_must_be_a_64_bit_whole_number():
    for seed in (-1, 2 ** 64):
        with pytest.raises(ValueError, match="seed"):
            orvane.TankSimulator(DATA, seed=seed)
    with pytest.raises(TypeError):
        orvane.TankSimulator(DATA, seed=1.5)
    assert orvane.TankSimulator(DATA, seed=2 ** 64 - 1).seed == 2 ** 64 - 1


def copy_tables(folder):
    shutil.copytree(DATA / "cdffiles-2010", folder / "cdffiles-2010")
    return folder


def test_unreadable_tables_raise_and_the_process_goes_on(tmp_path):
    with pytest.raises(FileNotFoundError) as raised:
        orvane.TankSimulator(tmp_path / "absent")
    assert raised.value.filename == str(tmp_path / "absent")
    with pytest.raises(FileNotFoundError) as raised:
        orvane.TankSimulator(tmp_path)
    assert raised.value.filename == str(tmp_path / "cdffiles-2010" / "muon.dat")

    data = copy_tables(tmp_path / "short")
    gamma = data / "cdffiles-2010" / "gamma.dat"
    gamma.write_text(gamma.read_text()[:5000])
    with pytest.raises(orvane.NoDataForModelError, match="cannot read the table file .*gamma.dat"):
        orvane.TankSimulator(data)

    data = copy_tables(tmp_path / "garbled")
    (data / "cdffiles-2010" / "electron.dat").write_text("1 0 nonsense\n")
    with pytest.raises(orvane.NoDataForModelError, match="electron.dat"):
        orvane.TankSimulator(data)
    # Still alive, and a good folder still loads.
    assert orvane.TankSimulator(copy_tables(tmp_path / "good")).mean_pe("muon", GeV, 0.0) > 0


def test_a_refused_call_draws_nothing_from_the_stream():
    first = orvane.TankSimulator(DATA, seed=9)
    second = orvane.TankSimulator(DATA, seed=9)
    with pytest.raises(ValueError, match="energy must be a positive"):
        first.pe("muon", [1 * GeV, 2 * GeV, -1.0], 0.4)  # the third point is checked before any draw
    np.testing.assert_array_equal(first.pe("muon", 1 * GeV, 0.4, size=50), second.pe("muon", 1 * GeV, 0.4, size=50))


@pytest.mark.parametrize("size,error", [(2.5, TypeError), ("3", TypeError), ([2, 1.5], TypeError), (-1, ValueError),
                                        ([2, -1], ValueError)])
def test_size_is_a_shape_of_whole_numbers(simulator, size, error):
    with pytest.raises(error):
        simulator.pe("muon", 1 * GeV, 0.4, size=size)
    assert simulator.pe("muon", 1 * GeV, 0.4, size=np.int64(3)).shape == (3,)
    assert simulator.pe("muon", 1 * GeV, 0.4, size=[2, np.uint8(2)]).shape == (2, 2)


LAYOUTS = {"Fortran": np.asfortranarray, "reversed": lambda a: a[::-1, ::-1].copy()[::-1, ::-1],
           "transposed": lambda a: a.T.copy().T}


@pytest.mark.parametrize("layout", sorted(LAYOUTS))
def test_samples_are_drawn_in_c_order_of_the_result(layout):
    # Draw k of the stream goes to element k in C order, whatever the memory order of the arguments.
    energies = np.array([[0.1, 0.5, 2.0], [5.0, 20.0, 80.0]]) * GeV
    theta = np.array([[0.2, 0.4, 0.6], [0.8, 1.0, 1.2]])
    samples = orvane.TankSimulator(DATA, seed=4).pe("muon", LAYOUTS[layout](energies), LAYOUTS[layout](theta))
    one_by_one = orvane.TankSimulator(DATA, seed=4)
    expected = [[one_by_one.pe("muon", energies[i, j], theta[i, j]) for j in range(3)] for i in range(2)]
    np.testing.assert_array_equal(samples, expected)
