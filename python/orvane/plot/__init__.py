# SPDX-License-Identifier: BSD-3-Clause
"""Plots of the models and of ROOT histograms, on matplotlib.

Each function takes a model object (or a histogram) and a matplotlib Axes,
draws into it (making a figure when no Axes is given) and returns the Axes,
so that figures are composed from them:

    import matplotlib.pyplot as plt
    import orvane, orvane.plot
    from orvane.units import deg

    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4), layout="constrained")
    model = orvane.TankResponse("examples/SimpleTankResponse.xml")
    orvane.plot.tank_response(model, 70 * deg, 1000, mean_muons=2.5, ax=left)
    orvane.plot.tank_response(model, 70 * deg, 1000, mean_muons=2.5, cdf=True, ax=right)
    fig.savefig("signal.png")

Arguments are in the package's units (rad, m, eV); the labels show degrees,
metres, VEM and GeV. Every plotted number comes from the model: the data of
the returned Axes (lines, image) are the model's values on the plotted
points. `python3 -m orvane.plot --help` draws the same from the command line.
closure (and closure_figure) draw the closure of the muon-scale fit
(orvane.reco.closure).
"""

import math
import numbers
import operator

import numpy as np

from .. import geometry as _geometry
from ..units import GeV, deg

__all__ = ["closure", "closure_figure", "em_ratio", "histogram", "muon_map", "pe_spectrum", "tank_response"]


def _axes(ax):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.figure(layout="constrained").add_subplot()


def _angle(value):
    return f"{value / deg:.4g}°"


def _number(value, what, positive=False):
    """One real number (a plot has one zenith, one distance ...): ValueError
    for an array, TypeError for what is no number."""
    if np.ndim(value) != 0:
        raise ValueError(f"{what} must be one number, not an array of shape {np.shape(value)}")
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Real, np.number)) \
            or isinstance(value, np.complexfloating):
        raise TypeError(f"{what} must be a real number, not {type(value).__name__}")
    value = float(value)
    if positive and not (value > 0 and math.isfinite(value)):
        raise ValueError(f"{what} must be a positive, finite number, found {value:g}")
    return value


def _count(value, what, least):
    """A whole number >= least: 3, numpy.int64(3) or 3.0, not 2.5."""
    if isinstance(value, (float, np.floating)) and float(value).is_integer():
        value = int(value)
    try:
        count = operator.index(value)
    except TypeError:
        raise TypeError(f"{what} must be a whole number, not {value!r}") from None
    if count < least:
        raise ValueError(f"{what} must be at least {least}, found {count}")
    return count


def _signal_grid(model, theta, r, muons, mean_muons, points=501):
    """0 VEM to 4 standard deviations above the highest mean drawn."""
    upper = []
    for n in muons:
        upper.append(model.mean(theta, r, n) + 4 * abs(model.stdev(theta, r, n)))
    if mean_muons is not None:
        mean, stdev = model.poisson_mean_stdev(theta, r, mean_muons)
        upper.append(mean + 4 * abs(stdev))
    upper = [u for u in upper if np.isfinite(u) and u > 0]
    return np.linspace(0, np.ceil(max(upper)) if upper else 10.0, points)


def tank_response(model, theta, r, muons=(1, 2, 3), mean_muons=None, signal=None, cdf=False, ax=None):
    """The signal PDF (or the CDF) of a tank response model against the
    signal, one line per muon number, and the Poisson fold (dashed).

    Parameters
    ----------
    model : orvane.TankResponse
        The model drawn.
    theta : float
        Zenith [rad].
    r : float
        Distance from the shower axis [m].
    muons : sequence of int, optional
        Muon numbers, one line each.
    mean_muons : float, optional
        Also the fold over a Poisson muon number of this mean, when given.
    signal : array_like, optional
        Signals [VEM] to evaluate at (default: 0 to 4 standard deviations
        above the highest mean).
    cdf : bool, optional
        Draw the CDF instead of the PDF.
    ax : matplotlib.axes.Axes, optional
        Where to draw (a new figure's when not given).

    Returns
    -------
    matplotlib.axes.Axes
    """
    theta = _number(theta, "theta")
    r = _number(r, "r")
    if mean_muons is not None:
        mean_muons = _number(mean_muons, "mean_muons")
    muons = [_count(n, "a muon number", 0) for n in np.atleast_1d(muons).tolist()]
    if not muons and mean_muons is None:
        raise ValueError("nothing to draw: give muon numbers or a mean muon number")
    if signal is not None:
        signal = np.asarray(signal, float)
        if signal.ndim != 1:
            raise ValueError(f"signal must be a 1-D array of signals [VEM], not of shape {signal.shape}")
    ax = _axes(ax)
    signal = _signal_grid(model, theta, r, muons, mean_muons) if signal is None else signal
    for n in muons:
        values = model.cdf(signal, theta, r, n) if cdf else model.pdf(signal, theta, r, n)
        ax.plot(signal, values, label=f"n = {n} muon{'s' if n != 1 else ''}")
    if mean_muons is not None:
        if cdf:
            values = model.poisson_cdf(signal, theta, r, mean_muons)
        else:
            values = model.poisson_pdf(signal, theta, r, mean_muons)
        ax.plot(signal, values, "k--", label=f"Poisson fold, ⟨n⟩ = {mean_muons:g}")
    ax.set_xlabel("signal S [VEM]")
    ax.set_ylabel("P(signal < S)" if cdf else "PDF [1/VEM]")
    ax.set_title(f"{model.name}: θ = {_angle(theta)}, r = {r:g} m")
    if len(signal):
        ax.set_xlim(signal[0], signal[-1])
    ax.set_ylim(bottom=0)
    ax.legend()
    return ax


def ray_stations(model, theta, phi, station, rmin, rmax, points):
    """Ground positions (x, y) [m] of `points` stations along the ray from the
    core through `station`, whose shower-plane distances run from `rmin` to
    `rmax` [m] in equal logarithmic steps, placed as `orvane em-ratio --grid`
    places them (the library's tls::LogSpacedDistances and
    tls::StationsOnRay, at the zenith clamped into the model's range)."""
    return _ray(model, theta, phi, station, _geometry.log_spaced_distances(rmin, rmax, points))


def _ray(model, theta, phi, station, distances):
    x0, y0 = (_number(c, "station coordinates") for c in station)
    return model.stations_on_ray(x0, y0, theta, phi, distances)


def em_ratio(model, thetas, phi=0, rmin=100, rmax=4000, ax=None, station=(0.0, 1000.0), points=60, distances=None):
    """S_em/S_μ of an EM component model against the shower-plane distance
    of stations along a ray from the core, one line per zenith, on a
    logarithmic distance axis.

    The title gives the stations' azimuth ψ in the shower plane (in the
    legend when it differs between the zeniths).

    Parameters
    ----------
    model : orvane.EMComponent
        The model drawn.
    thetas : float or sequence of float
        Zeniths [rad], one line each.
    phi : float, optional
        Shower azimuth [rad].
    rmin, rmax : float, optional
        Shower-plane distances [m] of the first and last station.
    ax : matplotlib.axes.Axes, optional
        Where to draw (a new figure's when not given).
    station : (float, float), optional
        The ray runs from the core through this ground point (x, y) [m].
    points : int, optional
        Stations from `rmin` to `rmax`, in equal logarithmic steps.
    distances : array_like, optional
        The stations' shower-plane distances [m] instead of `rmin`,
        `rmax` and `points`.

    Returns
    -------
    matplotlib.axes.Axes
    """
    thetas = [_number(t, "each zenith") for t in np.atleast_1d(thetas).tolist()]
    if not thetas:
        raise ValueError("nothing to draw: give at least one zenith")
    phi = _number(phi, "phi")
    if distances is None:
        distances = _geometry.log_spaced_distances(rmin, rmax, points)
    else:
        distances = np.asarray(distances, float)
        if distances.ndim != 1 or not distances.size or not np.all((distances > 0) & np.isfinite(distances)):
            raise ValueError("distances must be a 1-D array of positive, finite shower-plane distances [m] "
                             "(the distance axis is logarithmic)")
        rmin, rmax = float(distances.min()), float(distances.max())
    ax = _axes(ax)
    curves = []
    for theta in thetas:
        x, y = _ray(model, theta, phi, station, distances)
        curves.append((theta, x, y, model.shower_plane_azimuth(x[0], y[0], theta, phi)))
    one_psi = all(abs(c[3] - curves[0][3]) < 0.5 * deg for c in curves)
    for theta, x, y, psi in curves:
        label = f"θ = {_angle(theta)}" if one_psi else f"θ = {_angle(theta)}, ψ = {_angle(psi)}"
        ax.plot(model.shower_plane_distance(x, y, theta, phi), model.signal_ratio(x, y, theta, phi), label=label)
    import matplotlib.ticker

    ax.set_xscale("log")
    if rmax > rmin:
        ax.set_xlim(rmin, rmax)
    # Plain numbers at 1, 2 and 5 times the powers of ten, and at both ends
    # unless a tick is close by, so that the range reads off the axis.
    ticks = [m * 10.0 ** k for k in range(math.floor(math.log10(rmin)), math.ceil(math.log10(rmax)) + 1)
             for m in (1, 2, 5) if rmin <= m * 10.0 ** k <= rmax]
    for end in (rmin, rmax):
        if all(max(end / t, t / end) >= 1.35 for t in ticks):
            ticks.append(end)
    ax.xaxis.set_major_locator(matplotlib.ticker.FixedLocator(sorted(ticks)))
    ax.xaxis.set_major_formatter(matplotlib.ticker.FuncFormatter(lambda value, _: f"{value:g}"))
    ax.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
    ax.set_ylim(bottom=0)
    ax.set_xlabel("distance from the shower axis in the shower plane, r [m]")
    ax.set_ylabel(r"$S_\mathrm{em}\,/\,S_\mu$")
    where = f"stations towards ({station[0]:g}, {station[1]:g}) m from the core"
    if one_psi:
        where += f", ψ = {_angle(curves[0][3])}"
    ax.set_title(f"{model.name}: φ = {_angle(phi)}, {where}", fontsize="medium")
    ax.legend()
    return ax


def _energy(energy):
    exponent = int(np.floor(np.log10(energy)))
    mantissa = energy / 10.0 ** exponent
    if abs(mantissa - 1) < 1e-9:
        return rf"$10^{{{exponent}}}$ eV"
    return rf"${mantissa:.3g}\times10^{{{exponent}}}$ eV"


# As the orvane tool's --map: 250 000 stations at most (a few seconds and
# some 100 MB; 6000 per side would take 4 GB).
MUON_MAP_MAX_BINS = 500


def muon_map(profile, theta, phi, energy, extent=4000, bins=81, ax=None):
    """The expected muon number in the tank of a muon profile model on a
    square ground grid around the core (x east, y north), as a colour map.

    The colour scale is logarithmic over four decades below the largest
    value (stations below it are drawn in the lowest colour, none in grey);
    the arrow points from the core towards the shower azimuth.

    Parameters
    ----------
    profile : orvane.MuonProfile
        The model drawn.
    theta, phi : float
        Shower zenith and azimuth [rad].
    energy : float
        Shower energy [eV].
    extent : float, optional
        The grid runs from -`extent` to `extent` [m] on both axes.
    bins : int, optional
        Stations per side, at most MUON_MAP_MAX_BINS = 500.
    ax : matplotlib.axes.Axes, optional
        Where to draw (a new figure's when not given).

    Returns
    -------
    matplotlib.axes.Axes
    """
    import matplotlib.colors

    theta, phi = _number(theta, "theta"), _number(phi, "phi")
    energy = _number(energy, "energy", positive=True)
    extent = _number(extent, "extent", positive=True)
    bins = _count(bins, "bins", 2)
    if bins > MUON_MAP_MAX_BINS:
        raise ValueError(f"bins must be at most {MUON_MAP_MAX_BINS}, found {bins}")
    ax = _axes(ax)
    centers = np.linspace(-extent, extent, bins)
    half = (centers[1] - centers[0]) / 2
    edges = np.linspace(-extent - half, extent + half, bins + 1)
    x, y = np.meshgrid(centers, centers)  # rows: y, columns: x
    muons = profile.n_muon(x, y, theta, phi, energy)
    positive = muons[muons > 0]
    top = positive.max() if positive.size else 1.0
    norm = matplotlib.colors.LogNorm(vmin=max(positive.min(), top * 1e-4) if positive.size else 1e-4, vmax=top)
    cmap = matplotlib.colormaps["viridis"].copy()
    cmap.set_bad("lightgrey")
    mesh = ax.pcolormesh(edges, edges, np.ma.masked_less_equal(muons, 0), norm=norm, cmap=cmap)
    below = bool(np.any((muons > 0) & (muons < norm.vmin)))
    ax.figure.colorbar(mesh, ax=ax, label="muons in the tank (expected number)", extend="min" if below else "neither")
    arrow = 0.55 * extent
    ax.annotate("", xy=(arrow * np.cos(phi), arrow * np.sin(phi)), xytext=(0, 0),
                arrowprops=dict(arrowstyle="-|>", color="white", lw=2, mutation_scale=18))
    ax.annotate(f"shower azimuth φ = {_angle(phi)}", xy=(arrow * np.cos(phi), arrow * np.sin(phi)), xytext=(0, 6),
                textcoords="offset points", ha="center", va="bottom", color="white", fontsize="small")
    ax.plot([0], [0], "w+", markersize=10)
    ax.set_aspect("equal")
    ax.set_xlim(edges[0], edges[-1])
    ax.set_ylim(edges[0], edges[-1])
    ax.set_xlabel("x (east) [m]")
    ax.set_ylabel("y (north) [m]")
    ax.set_title(f"{profile.name}: θ = {_angle(theta)}, φ = {_angle(phi)}, E = {_energy(energy)}")
    return ax


def pe_spectrum(simulator, particle, energy, theta, samples=10000, ax=None):
    """A histogram of photoelectron numbers drawn by the tabulated tank
    simulator, in bins of whole photoelectron numbers (wider for large
    numbers), with the mean of the tables marked.

    Parameters
    ----------
    simulator : orvane.TankSimulator
        The simulator sampled.
    particle : {"muon", "electron", "gamma"}
        The particle entering the tank.
    energy : float
        Its kinetic energy [eV].
    theta : float
        Its zenith [rad].
    samples : int, optional
        Photoelectron numbers drawn.
    ax : matplotlib.axes.Axes, optional
        Where to draw (a new figure's when not given).

    Returns
    -------
    matplotlib.axes.Axes
    """
    samples = _count(samples, "samples", 0)
    ax = _axes(ax)
    pe = simulator.pe(particle, energy, theta, size=samples)
    mean = simulator.mean_pe(particle, energy, theta)
    top = int(pe.max()) if pe.size else 10
    # From 0, or from the lowest sample should the tables' extrapolation
    # give negative numbers (far outside their grid): no sample is left out.
    low = min(int(pe.min()), 0) if pe.size else 0
    width = max(1, int(np.ceil((top - low + 1) / 120)))
    edges = np.arange(low - 0.5, top + width + 0.5, width)
    counts, _ = np.histogram(pe, edges)
    ax.stairs(counts, edges, fill=True, alpha=0.6,
              label=f"{samples} samples, mean {pe.mean():.4g}" if pe.size else "no samples")
    ax.axvline(mean, color="C3", linestyle="--", label=f"mean of the tables, {mean:.4g}")
    ax.set_xlim(edges[0], edges[-1])
    ax.set_ylim(0, 1.3 * max(counts.max(), 1))  # room for the legend above the bars
    ax.set_xlabel("photoelectrons")
    ax.set_ylabel("samples per photoelectron" if width == 1 else f"samples per {width} photoelectrons")
    ax.set_title(f"{particle}, kinetic energy {energy / GeV:.4g} GeV, θ = {_angle(theta)}")
    ax.legend()
    return ax


def _titles(h):
    """Title and axis titles: the axes' own, else ROOT's "title;x;y"."""
    title, *parts = h.title.split(";")
    parts += [""] * 3
    return title, [a.title or parts[i] for i, a in enumerate(h.axes)], parts[len(h.axes)]


def histogram(h, ax=None, errors=False, log=False):
    """A histogram of orvane.root: a 1-D one as steps over the bins that
    hold something, a 2-D one as a colour map with a colour bar; axis titles
    from the histogram.

    Parameters
    ----------
    h : orvane.root.Histogram
        The histogram drawn.
    ax : matplotlib.axes.Axes, optional
        Where to draw (a new figure's when not given).
    errors : bool, optional
        Error bars from the histogram's variances (1-D).
    log : bool, optional
        A logarithmic value axis (1-D) or colour scale (2-D).

    Returns
    -------
    matplotlib.axes.Axes
    """
    import textwrap

    import matplotlib.colors

    from ..root import Histogram

    if not isinstance(h, Histogram):
        raise TypeError(f"an orvane.root histogram is needed (f[name] of an orvane.root file), not {type(h).__name__}")
    ax = _axes(ax)
    title, axis_titles, value_title = _titles(h)
    if h.ndim == 1:
        values, edges = h.to_numpy()
        ax.stairs(values, edges, label=h.name)
        if errors:
            ax.errorbar(h.axes[0].centers, values, yerr=np.sqrt(h.variances()), fmt="none", ecolor="black",
                        elinewidth=0.8, label="errors")
        filled = np.flatnonzero(values)
        if filled.size:
            # The bins that hold something, and one empty bin on either side.
            first, last = max(filled[0] - 1, 0), min(filled[-1] + 2, len(values))
            ax.set_xlim(edges[first], edges[last])
        if log:
            ax.set_yscale("log")
        ax.set_ylabel(value_title or "content")
    else:
        values, xedges, yedges = h.to_numpy()
        norm = None
        if log:
            positive = values[values > 0]
            if not positive.size:
                raise ValueError(f"{h.name}: a logarithmic colour scale needs a positive value; the histogram has none")
            norm = matplotlib.colors.LogNorm(positive.min(), positive.max())
            values = np.ma.masked_less_equal(values, 0)
        mesh = ax.pcolormesh(xedges, yedges, values.T, norm=norm)
        ax.figure.colorbar(mesh, ax=ax, label=value_title or "content")
        ax.set_ylabel(axis_titles[1] or "y")
    ax.set_xlabel(axis_titles[0] or "x")
    heading = f"{h.name}: {title}" if title and title != h.name else h.name
    ax.set_title(textwrap.fill(heading, 60), fontsize="medium")
    return ax


# The closure of the muon-scale fit (orvane.reco.closure).
CLOSURE_RATIO_BINS = np.linspace(0.5, 1.5, 81)
CLOSURE_PULL_BINS = np.linspace(-4, 4, 65)


def closure(summary, axes=None, label=None, **style):
    """Draws the ratio and pull distributions of a closure summary.

    The pull panel gets the standard normal density once.

    Parameters
    ----------
    summary
        What orvane.reco.closure returns.
    axes : (matplotlib.axes.Axes, matplotlib.axes.Axes), optional
        The ratio and pull panels (a new figure's when not given).
    label : str, optional
        Names the curve in the legends.
    **style
        Passed to matplotlib for the curves.

    Returns
    -------
    (matplotlib.axes.Axes, matplotlib.axes.Axes)
    """
    import matplotlib.pyplot as plt

    if axes is None:
        _, axes = plt.subplots(1, 2, figsize=(10, 4), constrained_layout=True)
    ratio_ax, pull_ax = axes
    style = dict(dict(histtype="step", density=True, linewidth=1.4), **style)
    b, pm, pw = summary["bias"], summary["pull_mean"], summary["pull_width"]
    prefix = f"{label}: " if label else ""
    ratio_ax.hist(summary["ratios"], bins=CLOSURE_RATIO_BINS,
                  label=f"{prefix}bias {b[0]:+.4f} ± {b[1]:.4f}", **style)
    pull_ax.hist(summary["pulls"], bins=CLOSURE_PULL_BINS,
                 label=f"{prefix}mean {pm[0]:+.3f}, width {pw[0]:.3f}", **style)
    _standard_normal(pull_ax)
    ratio_ax.set_xlabel("N19 fitted / N19 simulated")
    pull_ax.set_xlabel("pull (N19 fitted − N19 simulated) / σ")
    for ax in axes:
        _histogram_legend(ax)
    return axes


def _standard_normal(ax):
    # Once per panel, however many summaries are drawn into it.
    if not any(line.get_label() == "N(0, 1)" for line in ax.get_lines()):
        x = np.linspace(-4, 4, 200)
        ax.plot(x, np.exp(-x * x / 2) / np.sqrt(2 * np.pi), color="grey", linewidth=1, label="N(0, 1)")


def _histogram_legend(ax):
    ax.set_ylabel("fraction of events per unit")
    # Room above the peaks for the legend, which grows with every curve.
    entries = len(ax.get_legend_handles_labels()[1])
    peak = max(patch.get_path().vertices[:, 1].max() for patch in ax.patches)
    ax.set_ylim(0, peak * (1.15 + 0.09 * entries))
    ax.legend(fontsize=7.5, frameon=False, loc="upper left")


def closure_core(summary, axes=None, label=None, **style):
    """Draws the core's pulls of a closure summary (x and y, from each fit's
    covariance) into two Axes (made when not given) and returns them."""
    import matplotlib.pyplot as plt

    if axes is None:
        _, axes = plt.subplots(1, 2, figsize=(10, 4), constrained_layout=True)
    style = dict(dict(histtype="step", density=True, linewidth=1.4), **style)
    prefix = f"{label}: " if label else ""
    for k, (ax, axis) in enumerate(zip(axes, "xy")):
        bias, pm, pw = summary["core_bias_m"][k], summary["core_pull_mean"][k], summary["core_pull_width"][k]
        ax.hist(np.clip(summary["core_pulls"][k], CLOSURE_PULL_BINS[0], CLOSURE_PULL_BINS[-1]),
                bins=CLOSURE_PULL_BINS, label=f"{prefix}bias {bias[0]:+.1f} ± {bias[1]:.1f} m, "
                f"pull width {pw[0]:.3f}", **style)
        _standard_normal(ax)
        ax.set_xlabel(f"core pull ({axis} fitted − {axis} simulated) / σ_{axis}  (outside ±4 in the end bins)")
        _histogram_legend(ax)
    return axes


def closure_figure(summary, title=None):
    """A figure of one closure summary, titled: the ratio and N19 pulls, and
    where the fits measured the core, its pulls below them."""
    import matplotlib.pyplot as plt

    cores = "core_pulls" in summary and len(summary["core_pulls"][0]) > 0
    if cores:
        fig, grid = plt.subplots(2, 2, figsize=(10, 7.5), constrained_layout=True)
        axes = closure(summary, axes=grid[0])
        closure_core(summary, axes=grid[1])
    else:
        axes = closure(summary)
    fig = axes[0].figure
    if title:
        fig.suptitle(f"{title}: {summary['converged']} of {summary['events']} fits converged", fontsize=10)
    return fig
