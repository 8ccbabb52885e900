# SPDX-License-Identifier: BSD-3-Clause
"""Uses every public name of orvane, orvane.root, orvane.geometry and
orvane.units as a program would, with the types a reader expects written
out: `mypy --strict` checks it against the package's annotations and the
extension's stubs (the CTest test python.MypyStrict). Not run as a test;
running it by hand with an example folder as argument works too."""

import os
import sys
import tempfile
from typing import Dict, List, Optional, Protocol, Sequence, Tuple, Type, Union

import numpy as np
from numpy.typing import NDArray

import orvane
import orvane.geometry
import orvane.root
import orvane.units
from orvane.units import EeV, GeV, MeV, PeV, TeV, cm, deg, degree, eV, keV, km, m, mm, ns, rad, s


class PlottableAxis(Protocol):
    """The Unified Histogram Interface's axis, as plotting code asks for it."""

    @property
    def traits(self) -> orvane.root.AxisTraits: ...

    def __len__(self) -> int: ...

    def __getitem__(self, index: int) -> Tuple[float, float]: ...


class PlottableHistogram(Protocol):
    @property
    def kind(self) -> str: ...

    @property
    def axes(self) -> Sequence[orvane.root.Axis]: ...

    def values(self) -> NDArray[np.float64]: ...

    def variances(self) -> Optional[NDArray[np.float64]]: ...

    def counts(self) -> Optional[NDArray[np.float64]]: ...


def plot_edges(h: PlottableHistogram) -> List[float]:
    axis: PlottableAxis = h.axes[0]
    return [axis[i][0] for i in range(len(axis))] + [axis[len(axis) - 1][1]]


def main(examples: str) -> None:
    units: List[float] = [m, cm, mm, km, ns, s, eV, keV, MeV, GeV, TeV, PeV, EeV, rad, deg, degree]
    assert orvane.units.deg == deg and len(units) == len(orvane.units.__all__)
    version: str = orvane.__version__
    previous: str = orvane.set_library_output("quiet")
    assert orvane.get_library_output() == "quiet" and version and previous

    tank = orvane.TankResponse(f"{examples}/SimpleTankResponse.xml")
    density: float = tank.pdf(4.0, 70 * deg, 1000.0, 3)
    densities: NDArray[np.float64] = tank.pdf([1.0, 2.0], 70 * deg, 1000.0, 3)
    below: float = tank.cdf(4.0, 70 * deg, 1000.0, 3)
    mean: float = tank.mean(70 * deg, 1000.0, 3)
    spread: NDArray[np.float64] = tank.stdev(70 * deg, np.array([500.0, 1000.0]), 3)
    folded: float = tank.poisson_pdf(4.0, 70 * deg, 1000.0, 2.5)
    above: float = tank.poisson_cdf(4.0, 70 * deg, 1000.0, 2.5, complement=True)
    fold_mean, fold_stdev = tank.poisson_mean_stdev(70 * deg, 1000.0, 2.5)
    theta_range: Tuple[float, float] = tank.theta_range
    radius_range: Tuple[float, float] = tank.radius_range
    print(tank.name, density, densities, below, mean, spread, folded, above, fold_mean + fold_stdev,
          theta_range, radius_range)

    em = orvane.EMComponent(f"{examples}/EMComponent/EMComponentZor.xml")
    ratio: float = em.signal_ratio(0.0, 1000.0, 60 * deg, 0.0)
    fraction: NDArray[np.float64] = em.total_signal_fraction([0.0], [1000.0], 60 * deg, 0.0)
    distance: float = em.shower_plane_distance(0.0, 1000.0, 60 * deg, 0.0)
    azimuth: float = em.shower_plane_azimuth(0.0, 1000.0, 60 * deg, 0.0)
    xs, ys = em.stations_on_ray(0.0, 1000.0, 60 * deg, 0.0, [500.0, 1000.0])
    print(em.name, em.theta_range, ratio, fraction, distance, azimuth, xs + ys)

    profile = orvane.MuonProfile(f"{examples}/ParametricMuonProfile.xml")
    muons: float = profile.n_muon(0.0, 1000.0, 70 * deg, 0.0, 10 * EeV)
    muon_zenith: NDArray[np.float64] = profile.theta_muon([0.0], [1000.0], 70 * deg, 0.0, 10 * EeV)
    muon_energy: float = profile.energy_muon(0.0, 1000.0, 70 * deg, 0.0, 10 * EeV)
    print(profile.name, profile.theta_range, muons, muon_zenith, muon_energy)

    simulator = orvane.TankSimulator(f"{examples}/TabulatedTankSimulator", seed=1)
    pe: int = simulator.pe("muon", 1 * GeV, 30 * deg)
    pes: NDArray[np.int64] = simulator.pe("muon", 1 * GeV, 30 * deg, size=10)
    mean_pe: float = simulator.mean_pe("muon", 1 * GeV, 30 * deg)
    flags: Union[None, bool, NDArray[np.bool_]] = simulator.decayed
    print(simulator.data_dir, simulator.seed, pe, pes, mean_pe, flags, simulator.outside_range)

    r: float = orvane.geometry.r_perpendicular(0.0, 1000.0, 70 * deg, 0.0)
    psi: NDArray[np.float64] = orvane.geometry.psi_perpendicular([0.0], [1000.0], 70 * deg, 0.0)
    ray: NDArray[np.float64] = orvane.geometry.log_spaced_distances(100.0, 4000.0, 5)
    on_ray: Tuple[NDArray[np.float64], NDArray[np.float64]] = orvane.geometry.stations_on_ray(
        0.0, 1000.0, 70 * deg, 0.0, ray)
    print(r, psi, on_ray, orvane.geometry.__all__)

    errors: List[Type[orvane.Error]] = [orvane.InvalidConfigurationError, orvane.NoDataForModelError,
                                        orvane.NonExistentComponentError, orvane.XMLParseError,
                                        orvane.RootFileError]
    warning: Type[UserWarning] = orvane.RangeWarning
    try:
        orvane.TankResponse(f"{examples}/SimpleTankResponse.xml", "NoSuchElement")
    except tuple(errors) as error:
        print(type(error).__name__, warning.__name__)

    edges = np.linspace(0.0, 10.0, 11)
    mapping: Dict[str, object] = {"pdf": (tank.pdf(edges[:-1] + 0.5, 70 * deg, 1000.0, 3), edges)}
    path = os.path.join(tempfile.mkdtemp(prefix="orvane-typing-"), "check.root")
    orvane.root.write(path, mapping, compression="zstd")
    with orvane.root.open(path) as f:
        names: List[str] = f.keys()
        classes: Dict[str, str] = f.classnames()
        h: orvane.root.Histogram = f["pdf"]
        plottable: PlottableHistogram = h
        axis: orvane.root.Axis = h.axes[0]
        traits: orvane.root.AxisTraits = axis.traits
        flow: Tuple[NDArray[np.float64], ...] = h.to_numpy(flow=True)
        print(names, classes, h.classname, plottable.kind, h.counts(), axis.label, traits.circular, flow,
              plot_edges(h), f.path, f.closed, len(f), "pdf" in f, list(f))
    file: orvane.root.File = orvane.root.open(path)
    file.close()
    os.remove(path)
    os.rmdir(os.path.dirname(path))

    # What the stubs promise for scalar and array arguments is what comes back.
    for value, kind in ((density, float), (densities, np.ndarray), (mean, float), (pe, int), (pes, np.ndarray),
                        (r, float), (psi, np.ndarray), (muons, float), (ratio, float)):
        assert isinstance(value, kind), (value, kind)
    # Every public name is used above.
    with open(__file__, encoding="utf-8") as source:
        text = source.read().split("def main", 1)[1]
    for module in (orvane, orvane.root, orvane.geometry, orvane.units):
        unused = [name for name in module.__all__ if name not in text]
        assert not unused, f"{module.__name__}: {unused} not used here"


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples")
