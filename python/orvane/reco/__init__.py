"""The muon scale of inclined showers: simulate events, fit N19, check closure.

    import orvane, orvane.reco as reco
    from orvane.units import deg

    tank = orvane.TankResponse("examples/SimpleTankResponse.xml")
    profile = orvane.MuonProfile("examples/ParametricMuonProfile.xml")
    em = orvane.EMComponent("examples/EMComponent/EMComponentZor.xml")
    events = reco.simulate(tank, profile, em, theta=70 * deg, phi=0, n19=1.5, events=100, seed=1)
    fits = reco.fit_events(events, tank, profile, em)      # in parallel, in input order
    print(fits[0].n19, fits[0].sigma, fits[0].converged)

N19 is the muon number relative to the muon profile's prediction for a
shower of 1e19 eV. For station i at (dx, dy) from the core, with r_i its
shower-plane distance, R_i the EM model's S_em/S_mu (0 without a model)
and nu_i the profile's muon number at 1e19 eV:

    ln L(N19) = sum over triggered stations of ln[P_conv(S_i/(1+R_i); N19 nu_i) / (1+R_i)]
              + sum over the others of ln P_conv(signal < T/(1+R_i); N19 nu_i)

with the tank response's Poisson folds. The fit maximises it over
N19 in [1e-3, 1e3] (to 1e-6 relative); sigma is the mean of the two
half-widths of the interval where ln L >= ln L_max - 1/2. A fit at a bound
of the range, or without a closed interval, has converged False.

Everything is computed by the C++ library (InclinedShowers/Reconstruction).
Events and fits convert to and from plain dicts in the JSON Lines layout
of `python3 -m orvane.reco` (read_events, write_events, read_fits,
write_fits).
"""

from __future__ import annotations

import json
import math
import os
from dataclasses import dataclass, field
from typing import Iterable, List, Optional, Sequence, Tuple

import numpy as np

from .. import _command, _orvane
from .studies import study

__all__ = [
    "Event",
    "Fit",
    "Station",
    "closure",
    "fit",
    "fit_events",
    "log_likelihood",
    "read_events",
    "read_fits",
    "simulate",
    "study",
    "write_events",
    "write_fits",
]


@dataclass
class Station:
    """A station: ground position x, y [m] (site frame), signal [VEM], trigger flag."""

    x: float
    y: float
    signal: float
    triggered: bool

    def to_dict(self) -> dict:
        return {"x_m": self.x, "y_m": self.y, "signal_vem": self.signal, "triggered": self.triggered}

    @classmethod
    def from_dict(cls, d: dict) -> "Station":
        return cls(
            _number(d, "x_m", "station"),
            _number(d, "y_m", "station"),
            _number(d, "signal_vem", "station"),
            _flag(d, "triggered", "station"),
        )


@dataclass
class Event:
    """An inclined event: zenith theta and azimuth phi [rad], core (x, y) [m],
    trigger threshold [VEM], stations, and for simulated events the N19 they
    were made with (None for measured ones)."""

    theta: float
    phi: float
    core: Tuple[float, float]
    threshold: float = 3.0
    stations: List[Station] = field(default_factory=list)
    n19_true: Optional[float] = None

    def to_dict(self) -> dict:
        d = {
            "theta_rad": self.theta,
            "phi_rad": self.phi,
            "core_m": [self.core[0], self.core[1]],
            "threshold_vem": self.threshold,
        }
        if self.n19_true is not None:
            d["n19_true"] = self.n19_true
        d["stations"] = [s.to_dict() for s in self.stations]
        return d

    @classmethod
    def from_dict(cls, d: dict) -> "Event":
        if not isinstance(d, dict):
            raise ValueError(f"event: a JSON object is needed, not {type(d).__name__}")
        core = d.get("core_m")
        if not (isinstance(core, (list, tuple)) and len(core) == 2):
            raise ValueError("event: 'core_m' must be a list of two numbers [cx, cy]")
        stations = d.get("stations")
        if not isinstance(stations, list):
            raise ValueError("event: 'stations' must be a list")
        n19_true = d.get("n19_true")
        return cls(
            theta=_number(d, "theta_rad", "event"),
            phi=_number(d, "phi_rad", "event"),
            core=(_number({"core_m": core[0]}, "core_m", "event"), _number({"core_m": core[1]}, "core_m", "event")),
            threshold=_number(d, "threshold_vem", "event"),
            stations=[Station.from_dict(_located(s, i)) for i, s in enumerate(stations)],
            n19_true=None if n19_true is None else _number(d, "n19_true", "event"),
        )

    def _to_native(self) -> tuple:
        stations = np.array(
            [(s.x, s.y, s.signal, 1.0 if s.triggered else 0.0) for s in self.stations], dtype=np.float64
        ).reshape(len(self.stations), 4)
        n19_true = None if self.n19_true is None else float(self.n19_true)
        return (float(self.theta), float(self.phi), float(self.core[0]), float(self.core[1]),
                float(self.threshold), n19_true, stations)

    @classmethod
    def _from_native(cls, t: tuple) -> "Event":
        theta, phi, cx, cy, threshold, n19_true, stations = t
        return cls(
            theta=theta,
            phi=phi,
            core=(cx, cy),
            threshold=threshold,
            stations=[Station(float(x), float(y), float(s), bool(trig)) for x, y, s, trig in stations],
            n19_true=None if math.isnan(n19_true) else n19_true,
        )


@dataclass(frozen=True)
class Fit:
    """The fitted muon scale of one event: n19, its error sigma (the mean of
    the half-widths of the ln L_max - 1/2 interval), ln L at n19, the number
    of stations in the likelihood, whether the fit converged, and why not
    (status: "converged", "at lower bound", "at upper bound", "no interval",
    "not finite", "no convergence"). lower and upper are the two half-widths.
    A fit that did not converge keeps its best point for diagnosis; do not
    use it as a measurement."""

    n19: float
    sigma: float
    log_likelihood: float
    stations: int
    converged: bool
    status: str = "converged"
    lower: float = math.nan
    upper: float = math.nan

    def to_dict(self) -> dict:
        return {
            "n19": _finite_or_none(self.n19),
            "n19_sigma": _finite_or_none(self.sigma),
            "log_likelihood": _finite_or_none(self.log_likelihood),
            "stations": self.stations,
            "converged": self.converged,
        }

    @classmethod
    def from_dict(cls, d: dict) -> "Fit":
        def value(key):
            v = d.get(key)
            return math.nan if v is None else _number(d, key, "fit")

        if not isinstance(d, dict):
            raise ValueError(f"fit: a JSON object is needed, not {type(d).__name__}")
        if "stations" not in d or "converged" not in d:
            raise ValueError("fit: 'stations' and 'converged' are needed")
        stations = d["stations"]
        whole = isinstance(stations, int) or (isinstance(stations, float) and stations.is_integer())
        if isinstance(stations, bool) or not whole or stations < 0:
            raise ValueError(f"fit: 'stations' must be a whole number >= 0, not {stations!r}")
        converged = _flag(d, "converged", "fit")
        return cls(value("n19"), value("n19_sigma"), value("log_likelihood"), int(stations), converged,
                   "converged" if converged else "not converged")


def simulate(tank_response, muon_profile, em=None, *, theta, phi, n19, events=1, seed=0, threshold=3.0) -> List[Event]:
    """`events` events of zenith `theta` and azimuth `phi` [rad] and muon scale
    `n19`, from one random stream started at `seed` (an integer in
    [0, 2**64); the same seed gives the same events on every machine, and
    event k does not depend on how many follow). Stations on a triangular
    grid of 1500 m spacing; the core uniform in the grid triangle at the
    origin; every station with at least 0.01 muons expected takes part."""
    seed = _seed(seed)
    events = _count(events, "events")
    raw = _orvane._reco_simulate(tank_response, muon_profile, em, float(theta), float(phi), float(n19), events, seed,
                                 float(threshold))
    return [Event._from_native(t) for t in raw]


def log_likelihood(event: Event, n19, tank_response, muon_profile, em=None):
    """ln L of `event` at `n19` (a number or an array: the models are asked
    once for the event's stations, then ln L is evaluated at each value)."""
    values = np.asarray(n19, dtype=np.float64)
    result = _orvane._reco_log_likelihood(event._to_native(), values, tank_response, muon_profile, em)
    return float(result) if values.ndim == 0 else result


def fit(event: Event, tank_response, muon_profile, em=None) -> Fit:
    """The maximum-likelihood muon scale of one event."""
    return fit_events([event], tank_response, muon_profile, em, threads=1)[0]


def fit_events(events: Sequence[Event], tank_response, muon_profile, em=None, threads: Optional[int] = None) -> List[Fit]:
    """Fits `events` on `threads` threads (None: one per processor), results
    in input order and the same whatever the thread count. The muon profile
    is asked on one thread only (it caches the last shower); only the fits
    run in parallel. A ValueError names the first event it cannot take."""
    threads = 0 if threads is None else _count(threads, "threads", MAX_THREADS)
    raw = _orvane._reco_fit([e._to_native() for e in events], tank_response, muon_profile, em, threads)
    return [Fit(*t) for t in raw]


def closure(events: Sequence[Event], fits: Sequence[Fit]) -> dict:
    """How the fits of simulated events recover their n19_true, over the
    converged fits: "bias" (mean of n19/n19_true - 1), "pull_mean" and
    "pull_width" (of (n19 - n19_true)/sigma), "resolution" (standard
    deviation of n19/n19_true), each a (value, error) pair; "events",
    "converged"; and the arrays "ratios" and "pulls"."""
    return _orvane._reco_closure([e._to_native() for e in events],
                                 [(f.n19, f.sigma, f.converged) for f in fits])


def write_events(destination, events: Iterable[Event]) -> None:
    """Writes events as JSON Lines (one event a line) to a path or a text file."""
    _write_lines(destination, (e.to_dict() for e in events))


def read_events(source) -> List[Event]:
    """Reads JSON Lines events from a path or a text file; a ValueError names the line."""
    return _read_lines(source, "event", Event.from_dict)


def write_fits(destination, fits: Iterable[Fit]) -> None:
    """Writes fits as JSON Lines; values that are not finite are written as null."""
    _write_lines(destination, (f.to_dict() for f in fits))


def read_fits(source) -> List[Fit]:
    """Reads JSON Lines fits; a ValueError names the line."""
    return _read_lines(source, "fit", Fit.from_dict)


# --- helpers -----------------------------------------------------------------

# More fit threads than this are a mistake, not a machine.
MAX_THREADS = 4096


def _finite_or_none(x):
    return x if x is not None and math.isfinite(x) else None


def _number(d: dict, key: str, what: str) -> float:
    if key not in d:
        raise ValueError(f"{what}: '{key}' is missing")
    v = d[key]
    # JSON has no NaN or infinity (Python's reader takes them all the same).
    try:
        # An integer too large for a float (10**400 in a file) is no number either.
        finite = not isinstance(v, bool) and isinstance(v, (int, float)) and math.isfinite(float(v))
    except OverflowError:
        finite = False
    if not finite:
        raise ValueError(f"{what}: '{key}' must be a finite number, not {_short(v)}")
    return float(v)


def _short(v) -> str:
    text = repr(v)
    return text if len(text) <= 40 else text[:37] + "..."


def _flag(d: dict, key: str, what: str) -> bool:
    if key not in d:
        raise ValueError(f"{what}: '{key}' is missing")
    v = d[key]
    if not isinstance(v, bool):
        raise ValueError(f"{what}: '{key}' must be true or false, not {v!r}")
    return v


def _located(station, index: int) -> dict:
    if not isinstance(station, dict):
        raise ValueError(f"station {index}: a JSON object is needed")
    return station


def _seed(seed) -> int:
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)) or not 0 <= int(seed) < 2**64:
        raise ValueError(f"seed must be an integer in [0, 2**64), not {seed!r}")
    return int(seed)


def _count(n, what: str, most: int = 2**63 - 1) -> int:
    if isinstance(n, bool) or not isinstance(n, (int, np.integer)) or not 0 <= int(n) <= most:
        raise ValueError(f"{what} must be a whole number from 0 to {most}, not {_short(n)}")
    return int(n)


def _write_lines(destination, dicts) -> None:
    if hasattr(destination, "write"):
        for d in dicts:
            destination.write(json.dumps(d, allow_nan=False) + "\n")
        return
    # Through a temporary file: a reader finds the old file or the whole new one.
    with _command.atomic_file(destination) as f:
        _write_lines(f, dicts)


def _read_lines(source, what: str, convert) -> list:
    if not hasattr(source, "read"):
        with open(os.fspath(source), encoding="utf-8") as f:
            return _read_lines(f, what, convert)
    name = getattr(source, "name", "<input>")
    result = []
    for number, line in enumerate(source, 1):
        if not line.strip():
            continue
        try:
            result.append(convert(json.loads(line)))
        except json.JSONDecodeError as e:
            raise ValueError(f"{name}:{number}: not a JSON {what}: {e.msg}") from None
        except ValueError as e:
            raise ValueError(f"{name}:{number}: {e}") from None
    return result
