# SPDX-License-Identifier: BSD-3-Clause
"""How far each tank response model can be trusted: a systematic study.

    from orvane.reco import study
    from orvane.reco.studies import write_json, write_table, bias_figure
    from orvane.units import deg

    result = study("simulator:examples/TabulatedTankSimulator",
                   ["examples/SimpleTankResponse.xml", "examples/TabularTankResponse.xml"],
                   "examples/ParametricMuonProfile.xml", "examples/EMComponent/EMComponentZor.xml",
                   theta=[62 * deg, 70 * deg], n19=[0.5, 1, 2], events=500, seed=1)
    write_json("study.json", result)

A study is a grid of points (theta, N19) with the azimuth and the trigger
threshold fixed; a truth that makes the signals ("tank:CFG", the
simulation of a tank response model, or "simulator:DATA_DIR", the
photoelectrons of the tabulated tank simulator); and fit models (tank
response configurations) that each fit every simulated event. The muon
profile and the EM model are shared by the truth and the fits.

A cell of the result (point x fit model) holds the number of events and of
converged fits, the mean of N19_fit/N19_true - 1 with its error, the
resolution (standard deviation of that ratio), the coverage of
[n19_lower, n19_upper], and the core's mean residual and resolution (site
frame, x east and y north), all over the converged fits.

The work is cut into chunks of events, each a pure function of the
configuration paths, the point, the seed and the event range (event k of a
point is simulated from a stream of its own), so that the result is the
same bit for bit whoever runs the chunks: local processes (the default, one
per processor) or the workers of a Dask cluster (client=...), which build
the models once per process and keep them.
"""

from __future__ import annotations

import concurrent.futures
import dataclasses
import json
import math
import multiprocessing
import os
import sys
import threading
import time
from typing import Dict, List, Optional, Sequence, Tuple

import numpy as np

from .. import _command
from ..units import deg

__all__ = ["StudyError", "bias_figure", "run_chunk", "study", "table_lines", "write_json", "write_table"]

#: Events per chunk unless told otherwise: small enough to spread over many
#: workers and to show progress, large enough that a chunk's overhead
#: (a round trip to a worker) is a small part of its work.
CHUNK_EVENTS = 50

# The tolerance of the zenith range checks [rad]: configured ranges are
# converted from degrees and need not convert back exactly.
_ZENITH_TOLERANCE = 1e-7


class StudyError(ValueError):
    """A study that cannot run as asked; the message is one line."""


@dataclasses.dataclass(frozen=True)
class Chunk:
    """Events first..last-1 of one point: everything a worker needs, as
    absolute configuration paths and plain numbers."""

    truth_kind: str  # "tank" or "simulator"
    truth_path: str
    fits: Tuple[str, ...]
    muon_profile: str
    em: Optional[str]
    theta: float
    phi: float
    n19: float
    threshold: float
    saturation: float
    dead_fraction: float
    seed: int
    first: int
    last: int


# --- the models, built once per process ---------------------------------------

_models: Dict[tuple, object] = {}
_models_lock = threading.Lock()


def _model(kind: str, path: str):
    """The model of `kind` ("tank", "simulator", "profile", "em") configured
    by `path`, built on first use in this process. The muon profile caches
    the last shower and the tank simulator is meant for one thread at a
    time: each thread (of a Dask worker with several) has its own."""
    from .. import EMComponent, MuonProfile, TankResponse, TankSimulator

    key = (kind, path, threading.get_ident() if kind in ("profile", "simulator") else None)
    with _models_lock:
        model = _models.get(key)
        if model is None:
            build = {"tank": TankResponse, "simulator": TankSimulator, "profile": MuonProfile, "em": EMComponent}[kind]
            model = _models[key] = build(path)
        return model


def run_chunk(chunk: Chunk) -> dict:
    """Simulates and fits one chunk: a dict of arrays, per event (and per
    fit model) in event order."""
    from .. import _orvane

    truth = _model(chunk.truth_kind if chunk.truth_kind == "simulator" else "tank", chunk.truth_path)
    fits = [_model("tank", path) for path in chunk.fits]
    em = _model("em", chunk.em) if chunk.em else None
    return _orvane._study_chunk(truth, fits, _model("profile", chunk.muon_profile), em, chunk.theta, chunk.phi,
                                chunk.n19, chunk.threshold, chunk.saturation, chunk.dead_fraction, chunk.seed,
                                chunk.first, chunk.last)


def _quiet_worker():
    """A local worker process: the library's own output (the tabular
    model's progress dots) would break the parent's progress line."""
    from .. import set_library_output

    set_library_output("quiet")


# --- the study -----------------------------------------------------------------

def parse_truth(truth: str) -> Tuple[str, str]:
    """("tank", CFG) or ("simulator", DATA_DIR) from "tank:CFG" or "simulator:DATA_DIR"."""
    kind, sep, path = str(truth).partition(":")
    if not sep or kind not in ("tank", "simulator") or not path:
        raise StudyError(f"the truth must be tank:CFG or simulator:DATA_DIR, not {truth!r}")
    return kind, path


def study(truth: str, fits: Sequence[str], muon_profile: str, em: Optional[str] = None, *, theta: Sequence[float],
          n19: Sequence[float], events: int, seed: int = 0, phi: float = 0.0, threshold: float = 3.0,
          saturation: Optional[float] = None, dead_fraction: float = 0.0,
          chunk_events: int = CHUNK_EVENTS, workers: Optional[int] = None, client=None,
          progress: Optional[bool] = None) -> dict:
    """Runs a study and returns its result (the dict that write_json writes):
    "study" (the settings) and "cells" (one per point and fit model, points
    in the order theta x n19 as given, fit models in the order given).

    truth: "tank:CFG" or "simulator:DATA_DIR"; fits: tank response
    configurations; theta and phi in rad, threshold and saturation (None:
    none) in VEM, dead_fraction the probability of a station to be dead
    (both as orvane.reco.simulate takes them); seed an integer
    in [0, 2**64). Runs on `workers` local processes (None: one per
    processor) unless a dask.distributed `client` is given. Progress goes
    to standard error (None: as a line per tenth unless it is a terminal).
    A StudyError (a ValueError) says in one line what cannot run.

    The local workers are started afresh (multiprocessing's "spawn"), so a
    script that calls study() must do so under `if __name__ == "__main__":`
    (each worker imports the script's module as it starts)."""
    kind, truth_path = parse_truth(truth)
    fits = [os.fspath(f) for f in _listed(fits)]
    if not fits:
        raise StudyError("at least one fit model is needed")
    thetas = [_real(t, "theta") for t in _listed(theta)]
    n19s = [_real(x, "n19") for x in _listed(n19)]
    if not thetas or not n19s:
        raise StudyError("at least one zenith and one N19 are needed")
    for x in n19s:
        if not x > 0:
            raise StudyError(f"N19 must be positive, not {x:g}")
    events = _whole(events, "events", 1)
    chunk_events = _whole(chunk_events, "chunk_events", 1)
    if isinstance(seed, bool) or not isinstance(seed, (int, np.integer)) or not 0 <= int(seed) < 2**64:
        raise StudyError(f"the seed must be an integer in [0, 2**64), not {seed!r}")
    seed = int(seed)
    phi = _real(phi, "phi")
    threshold = _real(threshold, "threshold")
    if not threshold > 0:
        raise StudyError(f"the threshold must be positive, not {threshold:g} VEM")
    if saturation is not None:
        saturation = _real(saturation, "saturation")
        if not saturation >= threshold:
            raise StudyError(f"the saturation level must be at least the threshold, not {saturation:g} VEM")
    dead_fraction = _real(dead_fraction, "dead_fraction")
    if not 0 <= dead_fraction < 1:
        raise StudyError(f"the dead fraction must be in [0, 1), not {dead_fraction:g}")

    absolute = {"truth": os.path.abspath(truth_path), "fits": tuple(os.path.abspath(f) for f in fits),
                "profile": os.path.abspath(os.fspath(muon_profile)), "em": os.path.abspath(os.fspath(em)) if em else None}
    from .. import set_library_output

    previous = set_library_output("quiet")  # the tables' progress would bury an error
    try:
        _check_models(kind, truth_path, absolute, fits, os.fspath(muon_profile), em, thetas)
    finally:
        set_library_output(previous)

    points = [(t, x) for t in thetas for x in n19s]
    level = math.inf if saturation is None else saturation
    chunks = [Chunk(kind, absolute["truth"], absolute["fits"], absolute["profile"], absolute["em"], t, phi, x,
                    threshold, level, dead_fraction, seed, first, min(first + chunk_events, events))
              for t, x in points for first in range(0, events, chunk_events)]
    results = _execute(chunks, events * len(points), workers, client, progress)

    cells = []
    per_point = len(chunks) // len(points)
    for p, (t, x) in enumerate(points):
        parts = results[p * per_point:(p + 1) * per_point]
        merged = {key: np.concatenate([part[key] for part in parts]) for key in parts[0]}
        for m, fit in enumerate(fits):
            cells.append(_cell(merged, m, t, x, fit))
    settings = {
        "truth": str(truth),
        "fits": fits,
        "muon_profile": os.fspath(muon_profile),
        "em": os.fspath(em) if em else None,
        "theta_deg": [_degrees(t) for t in thetas],
        "n19": n19s,
        "phi_deg": _degrees(phi),
        "threshold_vem": threshold,
        "saturation_vem": saturation,
        "dead_fraction": dead_fraction,
        "events": events,
        "seed": seed,
    }
    return {"study": settings, "cells": cells}


def _check_models(kind, truth_path, absolute, fits, profile_path, em, thetas):
    """Builds every model once here, so that one that cannot be built, or
    a zenith outside a model's range, fails before any work is sent out."""
    def build(what, model_kind, path, shown):
        try:
            return _model(model_kind, path)
        except Exception as e:  # the package's errors, OSError, ValueError: all are one line
            raise StudyError(f"{what} {shown} cannot be built: {_command.describe(e)}") from None

    if kind == "simulator":
        if not os.path.isdir(truth_path):
            raise StudyError(f"the simulator's data folder {truth_path} does not exist")
        try:
            _model("simulator", absolute["truth"])
        except Exception as e:
            raise StudyError(f"the simulator's data folder {truth_path} has no tables: {_command.describe(e)}") from None
        ranged = []
    else:
        ranged = [("the truth tank model", truth_path, build("the truth tank model", "tank", absolute["truth"],
                                                              truth_path))]
    for path, shown in zip(absolute["fits"], fits):
        ranged.append(("the fit model", shown, build("the fit model", "tank", path, shown)))
    ranged.append(("the muon profile", profile_path, build("the muon profile", "profile", absolute["profile"],
                                                            profile_path)))
    if em:
        build("the EM model", "em", absolute["em"], os.fspath(em))
    for t in thetas:
        for what, shown, model in ranged:
            low, high = model.theta_range
            if not (low - _ZENITH_TOLERANCE <= t <= high + _ZENITH_TOLERANCE):
                raise StudyError(f"zenith {_degrees(t):g} deg is outside the range {_degrees(low):g} to "
                                 f"{_degrees(high):g} deg of {what} {shown} ({model.name})")


def _execute(chunks: List[Chunk], total_events: int, workers, client, progress) -> list:
    """The chunks' results in the order of `chunks`."""
    meter = _Progress(len(chunks), total_events, progress)
    results = [None] * len(chunks)
    if client is not None:
        from distributed import as_completed

        futures = client.map(run_chunk, chunks, pure=False)
        index = {f.key: i for i, f in enumerate(futures)}
        try:
            for future in as_completed(futures, loop=client.loop):
                i = index[future.key]
                results[i] = future.result()
                meter.done(chunks[i].last - chunks[i].first)
        finally:
            client.cancel(futures)
        meter.finish()
        return results
    workers = _whole(workers, "workers", 1) if workers is not None else len(os.sched_getaffinity(0))
    workers = min(workers, len(chunks))
    with concurrent.futures.ProcessPoolExecutor(max_workers=workers, mp_context=multiprocessing.get_context("spawn"),
                                                initializer=_quiet_worker) as pool:
        futures = {pool.submit(run_chunk, c): i for i, c in enumerate(chunks)}
        try:
            for future in concurrent.futures.as_completed(futures):
                i = futures[future]
                results[i] = future.result()
                meter.done(chunks[i].last - chunks[i].first)
        except BaseException:
            for future in futures:
                future.cancel()
            raise
    meter.finish()
    return results


def _cell(merged: dict, m: int, theta: float, n19_true: float, fit: str) -> dict:
    ok = merged["converged"][:, m]
    ratio = merged["n19"][ok, m] / n19_true
    covered = (merged["n19_lower"][ok, m] <= n19_true) & (n19_true <= merged["n19_upper"][ok, m])
    dx = merged["core_x"][ok, m] - merged["core_true_x"][ok]
    dy = merged["core_y"][ok, m] - merged["core_true_y"][ok]
    n = int(ok.sum())

    def mean(x):
        return float(np.mean(x)) if n else math.nan

    def spread(x):
        return float(np.std(x, ddof=1)) if n > 1 else math.nan

    coverage = mean(covered)
    return {
        "theta_deg": _degrees(theta),
        "n19_true": n19_true,
        "fit": fit,
        "events": int(ok.size),
        "converged": n,
        "bias": _finite(mean(ratio - 1)),
        "bias_error": _finite(spread(ratio) / math.sqrt(n)) if n else None,
        "resolution": _finite(spread(ratio)),
        "coverage": _finite(coverage),
        "coverage_error": _finite(math.sqrt(coverage * (1 - coverage) / n)) if n else None,
        "core_residual_m": [_finite(mean(dx)), _finite(mean(dy))],
        "core_residual_error_m": [_finite(spread(dx) / math.sqrt(n)) if n else None,
                                  _finite(spread(dy) / math.sqrt(n)) if n else None],
        "core_resolution_m": [_finite(spread(dx)), _finite(spread(dy))],
    }


class _Progress:
    """Chunks done, events per second and the time left, on standard error:
    one line rewritten in place on a terminal, else a line per tenth."""

    def __init__(self, chunks: int, events: int, enabled: Optional[bool], what: str = "study"):
        self.chunks, self.events, self.what = chunks, events, what
        self.chunks_done = self.events_done = 0
        self.start = time.monotonic()
        self.terminal = sys.stderr.isatty()
        self.enabled = True if enabled is None else bool(enabled)
        self.tenths = 0

    def done(self, events: int) -> None:
        self.chunks_done += 1
        self.events_done += events
        if not self.enabled:
            return
        if self.terminal:
            sys.stderr.write("\r" + self._line() + "\033[K")
            sys.stderr.flush()
            return
        tenths = 10 * self.chunks_done // self.chunks
        if tenths > self.tenths:
            self.tenths = tenths
            sys.stderr.write(self._line() + "\n")
            sys.stderr.flush()

    def finish(self) -> None:
        if self.enabled and self.terminal:
            sys.stderr.write("\n")
            sys.stderr.flush()

    def _line(self) -> str:
        elapsed = max(time.monotonic() - self.start, 1e-9)
        rate = self.events_done / elapsed
        left = (self.events - self.events_done) / rate if rate > 0 else math.inf
        return (f"{self.what}: {self.chunks_done}/{self.chunks} chunks, {rate:.0f} events/s, "
                f"{_duration(left)} left")


# --- output --------------------------------------------------------------------

def dumps(result: dict) -> str:
    """The result as JSON text (the same bytes for the same result)."""
    return json.dumps(result, indent=1, allow_nan=False) + "\n"


def write_json(path, result: dict) -> None:
    """Writes the result as JSON, whole or not at all."""
    _command.write_text(path, dumps(result))


TABLE_COLUMNS = ("theta_deg", "n19_true", "fit", "events", "converged", "bias", "bias_error", "resolution",
                 "coverage", "coverage_error", "core_dx_m", "core_dx_error_m", "core_dy_m", "core_dy_error_m",
                 "core_resolution_x_m", "core_resolution_y_m")


def table_lines(result: dict) -> List[str]:
    """The cells as tab-separated lines, a header first (empty fields for
    values that could not be estimated)."""
    def text(x):
        if x is None:
            return ""
        if isinstance(x, float):
            return f"{x:.6g}"
        return str(x)

    lines = ["\t".join(TABLE_COLUMNS)]
    for c in result["cells"]:
        values = [c["theta_deg"], c["n19_true"], c["fit"], c["events"], c["converged"], c["bias"], c["bias_error"],
                  c["resolution"], c["coverage"], c["coverage_error"], c["core_residual_m"][0],
                  c["core_residual_error_m"][0], c["core_residual_m"][1], c["core_residual_error_m"][1],
                  c["core_resolution_m"][0], c["core_resolution_m"][1]]
        lines.append("\t".join(text(v) for v in values))
    return lines


def write_table(path, result: dict) -> None:
    """Writes the cells as a TSV table, whole or not at all."""
    _command.write_text(path, "\n".join(table_lines(result)) + "\n")


def bias_figure(result: dict, title: Optional[str] = None):
    """The bias N19_fit/N19_true - 1 [%] with its error against the zenith,
    one line per fit model (colour) and N19 (marker), the ±2 % band shaded."""
    import matplotlib.pyplot as plt

    cells = result["cells"]
    fits = result["study"]["fits"]
    n19s = result["study"]["n19"]
    markers = "osD^vP*X"
    styles = ["-", "--", ":", "-."]
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    fig, ax = plt.subplots(figsize=(8.5, 4.8), layout="constrained")
    ax.axhspan(-2, 2, color="0.9", zorder=0, label="±2 %")
    ax.axhline(0, color="0.5", lw=0.8, zorder=1)
    thetas = sorted({c["theta_deg"] for c in cells})
    step = (max(thetas) - min(thetas)) if len(thetas) > 1 else 1.0
    offsets = np.linspace(-0.012, 0.012, len(fits) * len(n19s)) * step if len(fits) * len(n19s) > 1 else [0.0]
    k = 0
    for m, fit in enumerate(fits):
        for j, x in enumerate(n19s):
            chosen = sorted((c for c in cells if c["fit"] == fit and c["n19_true"] == x), key=lambda c: c["theta_deg"])
            t = [c["theta_deg"] + offsets[k] for c in chosen]
            b = [100 * c["bias"] if c["bias"] is not None else math.nan for c in chosen]
            e = [100 * c["bias_error"] if c["bias_error"] is not None else math.nan for c in chosen]
            ax.errorbar(t, b, yerr=e, color=colours[m % len(colours)], marker=markers[j % len(markers)], ms=5,
                        capsize=2, lw=1.2, ls=styles[j % len(styles)], label=f"{_model_label(fit)}, N19 = {x:g}")
            k += 1
    ax.set_xlabel("zenith θ [deg]")
    ax.set_ylabel("bias  N19_fit / N19_true − 1  [%]")
    ax.set_xticks(thetas)
    if title is None:
        kind, path = parse_truth(result["study"]["truth"])
        title = f"Truth: {kind} {os.path.basename(os.path.normpath(path))}, {result['study']['events']} events per cell"
    ax.set_title(title, fontsize="medium")
    ax.legend(loc="center left", bbox_to_anchor=(1.01, 0.5), fontsize="small", frameon=False)
    return fig


def save_figure(path, fig, dpi: float = 120) -> None:
    """Saves a figure whole or not at all (the format from the file's suffix)."""
    _command.save_figure(fig, path, dpi=dpi)


# --- helpers -------------------------------------------------------------------

def _model_label(path: str) -> str:
    return os.path.splitext(os.path.basename(path))[0]


def _listed(x) -> list:
    """A single path or number as a list of one."""
    if isinstance(x, (str, bytes, os.PathLike, int, float, np.integer, np.floating)):
        return [x]
    return list(x)


def _degrees(x: float) -> float:
    # Degrees as given: 70 * deg / deg is 70.00000000000001.
    return float(f"{x / deg:.12g}")


def _finite(x):
    return x if x is not None and math.isfinite(x) else None


def _real(x, what: str) -> float:
    if isinstance(x, bool) or not isinstance(x, (int, float, np.integer, np.floating)) or not math.isfinite(x):
        raise StudyError(f"{what} must be a finite number, not {x!r}")
    return float(x)


def _whole(n, what: str, least: int) -> int:
    if isinstance(n, bool) or not isinstance(n, (int, np.integer)) or int(n) < least:
        raise StudyError(f"{what} must be a whole number >= {least}, not {n!r}")
    return int(n)


def _duration(seconds: float) -> str:
    if not math.isfinite(seconds):
        return "?"
    seconds = int(round(seconds))
    return f"{seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}" if seconds >= 3600 else \
        f"{seconds // 60}:{seconds % 60:02d}"
