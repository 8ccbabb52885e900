# SPDX-License-Identifier: BSD-3-Clause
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
shower of 1e19 eV. For a core (cx, cy) and station i at (dx, dy) from it,
with r_i its shower-plane distance, R_i the EM model's S_em/S_mu (0 without
a model) and nu_i the profile's muon number at 1e19 eV:

    ln L = sum over triggered, unsaturated stations of ln[P_conv(S_i/(1+R_i); N19 nu_i) / (1+R_i)]
         + sum over saturated stations of ln P_conv(signal > S_i/(1+R_i); N19 nu_i)
         + sum over active, untriggered stations of ln P_conv(signal < T/(1+R_i); N19 nu_i)

with the tank response's Poisson folds; dead stations (active False) add
nothing. fit() fits the core and N19 together (N19 in [1e-3, 1e3], to
0.01 m and 1e-6 relative), starting from the event's core or, without
one, the signal barycentre of the triggered stations; n19_lower and
n19_upper bound the profile-likelihood interval ln L_p >= ln L_max - 1/2,
sigma is its mean half-width, core_cov the core's covariance from the
negative Hessian. fix_core=True fits N19 alone at the event's core (a
simulated event's true core when it gives none). A fit that cannot measure
has converged False and a status saying why.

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
    """A station: ground position x, y [m] (site frame), signal [VEM], trigger
    flag; saturated (the signal is a lower limit) and active (False: a dead
    station, which adds nothing)."""

    x: float
    y: float
    signal: float
    triggered: bool
    saturated: bool = False
    active: bool = True

    def to_dict(self) -> dict:
        d = {"x_m": self.x, "y_m": self.y, "signal_vem": self.signal, "triggered": self.triggered}
        # The flags only where they differ from their defaults.
        if self.saturated:
            d["saturated"] = True
        if not self.active:
            d["active"] = False
        return d

    @classmethod
    def from_dict(cls, d: dict) -> "Station":
        return cls(
            _number(d, "x_m", "station"),
            _number(d, "y_m", "station"),
            _number(d, "signal_vem", "station"),
            _flag(d, "triggered", "station"),
            _flag(d, "saturated", "station") if "saturated" in d else False,
            _flag(d, "active", "station") if "active" in d else True,
        )

    def _to_native(self):
        return _orvane._InclinedStation(float(self.x), float(self.y), float(self.signal), bool(self.triggered),
                                        bool(self.saturated), bool(self.active))


@dataclass
class Event:
    """An inclined event: zenith theta and azimuth phi [rad], the core
    (x, y) [m] where a fit starts (None: the signal barycentre), trigger
    threshold [VEM], stations, and for simulated events the N19 and the
    core they were made with (None for measured ones)."""

    theta: float
    phi: float
    core: Optional[Tuple[float, float]] = None
    threshold: float = 3.0
    stations: List[Station] = field(default_factory=list)
    n19_true: Optional[float] = None
    core_true: Optional[Tuple[float, float]] = None

    def to_dict(self) -> dict:
        d = {"theta_rad": self.theta, "phi_rad": self.phi}
        if self.core is not None:
            d["core_m"] = [self.core[0], self.core[1]]
        d["threshold_vem"] = self.threshold
        if self.n19_true is not None:
            d["n19_true"] = self.n19_true
        if self.core_true is not None:
            d["core_true_m"] = [self.core_true[0], self.core_true[1]]
        d["stations"] = [s.to_dict() for s in self.stations]
        return d

    @classmethod
    def from_dict(cls, d: dict) -> "Event":
        if not isinstance(d, dict):
            raise ValueError(f"event: a JSON object is needed, not {type(d).__name__}")
        stations = d.get("stations")
        if not isinstance(stations, list):
            raise ValueError("event: 'stations' must be a list")
        n19_true = d.get("n19_true")
        return cls(
            theta=_number(d, "theta_rad", "event"),
            phi=_number(d, "phi_rad", "event"),
            core=_point(d, "core_m"),
            threshold=_number(d, "threshold_vem", "event"),
            stations=[Station.from_dict(_located(s, i)) for i, s in enumerate(stations)],
            n19_true=None if n19_true is None else _number(d, "n19_true", "event"),
            core_true=_point(d, "core_true_m"),
        )

    def _to_native(self):
        e = _orvane._InclinedEvent()
        e.theta = float(self.theta)
        e.phi = float(self.phi)
        if self.core is not None:
            e.core_x, e.core_y = float(self.core[0]), float(self.core[1])
        e.threshold = float(self.threshold)
        if self.n19_true is not None:
            e.n19_true = float(self.n19_true)
        if self.core_true is not None:
            e.core_true_x, e.core_true_y = float(self.core_true[0]), float(self.core_true[1])
        e.stations = [s._to_native() for s in self.stations]
        return e

    @classmethod
    def _from_native(cls, e) -> "Event":
        def point(x, y):
            return None if math.isnan(x) else (x, y)

        return cls(
            theta=e.theta,
            phi=e.phi,
            core=point(e.core_x, e.core_y),
            threshold=e.threshold,
            stations=[Station(s.x, s.y, s.signal, s.triggered, s.saturated, s.active) for s in e.stations],
            n19_true=None if math.isnan(e.n19_true) else e.n19_true,
            core_true=point(e.core_true_x, e.core_true_y),
        )


@dataclass(frozen=True)
class Fit:
    """The fit of one event: n19, its error sigma (n19_sigma, the mean of
    the half-widths of the ln L_max - 1/2 interval), ln L at the maximum,
    the number of active stations in the likelihood, whether the fit
    converged, and why not (status: "converged", "at lower bound", "at
    upper bound", "no interval", "not finite", "no convergence", "too few
    stations", "core far away", "no covariance"). lower and upper are the
    two half-widths, n19_lower and n19_upper the interval's ends; core is
    the fitted (or held) core [m], core_cov its 2x2 covariance [m^2] (None
    where the core was held fixed). A fit that did not converge keeps its
    best point for diagnosis; do not use it as a measurement."""

    n19: float
    sigma: float
    log_likelihood: float
    stations: int
    converged: bool
    status: str = "converged"
    lower: float = math.nan
    upper: float = math.nan
    n19_lower: float = math.nan
    n19_upper: float = math.nan
    core: Optional[Tuple[float, float]] = None
    core_cov: Optional[Tuple[Tuple[float, float], Tuple[float, float]]] = None

    @property
    def n19_sigma(self) -> float:
        return self.sigma

    def to_dict(self) -> dict:
        d = {
            "n19": _finite_or_none(self.n19),
            "n19_sigma": _finite_or_none(self.sigma),
            "n19_lower": _finite_or_none(self.n19_lower),
            "n19_upper": _finite_or_none(self.n19_upper),
            "log_likelihood": _finite_or_none(self.log_likelihood),
            "stations": self.stations,
            "converged": self.converged,
            "status": self.status,
            "core_m": None if self.core is None else [_finite_or_none(c) for c in self.core],
            "core_cov_m2": None if self.core_cov is None else [[_finite_or_none(c) for c in row]
                                                                for row in self.core_cov],
        }
        return d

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
        status = d.get("status", "converged" if converged else "not converged")
        if not isinstance(status, str):
            raise ValueError(f"fit: 'status' must be a text, not {_short(status)}")
        n19, lower, upper = value("n19"), value("n19_lower"), value("n19_upper")
        core = _point(d, "core_m") if d.get("core_m") is not None else None
        cov = d.get("core_cov_m2")
        if cov is not None:
            if not (isinstance(cov, list) and len(cov) == 2 and all(isinstance(r, list) and len(r) == 2 for r in cov)):
                raise ValueError("fit: 'core_cov_m2' must be a 2x2 list of numbers")
            cov = tuple(tuple(_number({"core_cov_m2": c}, "core_cov_m2", "fit") for c in row) for row in cov)
        return cls(n19, value("n19_sigma"), value("log_likelihood"), int(stations), converged, status,
                   n19 - lower if lower == lower else math.nan, upper - n19 if upper == upper else math.nan,
                   lower, upper, core, cov)

    @classmethod
    def _from_native(cls, f, fixed_core: bool) -> "Fit":
        def nan(x):
            return math.nan if math.isnan(x) else x

        core = None if math.isnan(f.core_x) else (f.core_x, f.core_y)
        cov = None if fixed_core or math.isnan(f.core_cov_xx) else (
            (f.core_cov_xx, f.core_cov_xy), (f.core_cov_xy, f.core_cov_yy))
        return cls(nan(f.n19), nan(f.sigma), nan(f.log_likelihood), f.stations, f.converged, f.status,
                   nan(f.lower_half_width), nan(f.upper_half_width), nan(f.n19_lower), nan(f.n19_upper), core, cov)

    def _to_native(self):
        f = _orvane._MuonScaleFit()
        f.n19, f.sigma, f.log_likelihood = self.n19, self.sigma, self.log_likelihood
        f.n19_lower, f.n19_upper = self.n19_lower, self.n19_upper
        f.stations, f.converged = self.stations, self.converged
        if self.core is not None:
            f.core_x, f.core_y = self.core
        if self.core_cov is not None:
            (f.core_cov_xx, f.core_cov_xy), (_, f.core_cov_yy) = self.core_cov
        return f


def simulate(tank_response, muon_profile, em=None, *, theta, phi, n19, events=1, seed=0, threshold=3.0,
             saturation=None, dead_fraction=0.0) -> List[Event]:
    """`events` events of zenith `theta` and azimuth `phi` [rad] and muon scale
    `n19`, from one random stream started at `seed` (an integer in
    [0, 2**64); the same seed gives the same events on every machine, and
    event k does not depend on how many follow). Stations on a triangular
    grid of 1500 m spacing; the core uniform in the grid triangle at the
    origin, recorded as core_true (the events give no core of their own);
    every station with at least 0.01 muons expected takes part. A station
    whose signal reaches `saturation` [VEM] (None: no saturation; at least
    `threshold`) records that level and saturated True; each station is dead
    with probability `dead_fraction` (active False, no signal)."""
    seed = _seed(seed)
    events = _count(events, "events")
    saturation = math.inf if saturation is None else float(saturation)
    raw = _orvane._reco_simulate(tank_response, muon_profile, em, float(theta), float(phi), float(n19), events, seed,
                                 float(threshold), saturation, float(dead_fraction))
    return [Event._from_native(e) for e in raw]


def log_likelihood(event: Event, n19, tank_response, muon_profile, em=None, core=None):
    """ln L of `event` at `n19` (a number or an array: the models are asked
    once for the event's stations, then ln L is evaluated at each value),
    for the core `core` = (x, y) [m], or without one the core a fixed-core
    fit takes (the event's, its true one, else the signal barycentre)."""
    values = np.asarray(n19, dtype=np.float64)
    at = None if core is None else (float(core[0]), float(core[1]))
    result = _orvane._reco_log_likelihood(event._to_native(), values, tank_response, muon_profile, em, at)
    return float(result) if values.ndim == 0 else result


def fit(event: Event, tank_response, muon_profile, em=None, fix_core: bool = False) -> Fit:
    """The maximum-likelihood core and muon scale of one event (N19 alone,
    the core held, with fix_core=True)."""
    return fit_events([event], tank_response, muon_profile, em, threads=1, fix_core=fix_core)[0]


def fit_events(events: Sequence[Event], tank_response, muon_profile, em=None, threads: Optional[int] = None,
               fix_core: bool = False) -> List[Fit]:
    """Fits `events` on `threads` threads (None: one per processor), results
    in input order and the same whatever the thread count. The muon profile
    (which caches the last shower) is asked under a lock; the folds run in
    parallel. A ValueError names the first event it cannot take."""
    threads = 0 if threads is None else _count(threads, "threads", MAX_THREADS)
    raw = _orvane._reco_fit([e._to_native() for e in events], tank_response, muon_profile, em, threads,
                            bool(fix_core))
    return [Fit._from_native(f, bool(fix_core)) for f in raw]


def closure(events: Sequence[Event], fits: Sequence[Fit]) -> dict:
    """How the fits of simulated events recover their n19_true and
    core_true, over the converged fits: "bias" (mean of n19/n19_true - 1),
    "pull_mean" and "pull_width" (of (n19 - n19_true)/sigma), "resolution"
    (standard deviation of n19/n19_true), "coverage" (the fraction with
    n19_true in [n19_lower, n19_upper]), each a (value, error) pair;
    "core_bias_m", "core_resolution_m", "core_pull_mean", "core_pull_width"
    (x and y, each a (value, error) pair; NaN where the core was held);
    "events", "converged"; and the arrays "ratios", "pulls",
    "core_residuals_m" and "core_pulls" (x and y)."""
    return _orvane._reco_closure([e._to_native() for e in events], [f._to_native() for f in fits])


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


def _point(d: dict, key: str):
    """A [x, y] pair of finite numbers under `key`, or None where it is absent."""
    v = d.get(key)
    if v is None:
        return None
    if not (isinstance(v, (list, tuple)) and len(v) == 2):
        raise ValueError(f"event: '{key}' must be a list of two numbers [x, y]")
    return (_number({key: v[0]}, key, "event"), _number({key: v[1]}, key, "event"))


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
