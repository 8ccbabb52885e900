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
"""

import numpy as np

from .. import geometry as _geometry
from ..units import GeV, deg

__all__ = ["em_ratio", "histogram", "muon_map", "pe_spectrum", "tank_response"]


def _axes(ax):
    if ax is not None:
        return ax
    import matplotlib.pyplot as plt

    return plt.figure(layout="constrained").add_subplot()


def _angle(value):
    return f"{value / deg:.4g}°"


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
    """The signal PDF (or, with cdf=True, the CDF) of an orvane.TankResponse
    against the signal [VEM], one line per muon number in `muons`, and the
    Poisson fold for a mean of `mean_muons` when given (dashed), at zenith
    `theta` [rad] and distance `r` [m] from the shower axis. `signal`: the
    signals to evaluate at (default: 0 to 4 standard deviations above the
    highest mean)."""
    muons = [int(n) for n in np.atleast_1d(muons)]
    if not muons and mean_muons is None:
        raise ValueError("nothing to draw: give muon numbers or a mean muon number")
    ax = _axes(ax)
    signal = _signal_grid(model, theta, r, muons, mean_muons) if signal is None else np.asarray(signal, float)
    for n in muons:
        values = model.cdf(signal, theta, r, n) if cdf else model.pdf(signal, theta, r, n)
        ax.plot(signal, values, label=f"n = {n} muon{'s' if n != 1 else ''}")
    if mean_muons is not None:
        if cdf:
            values = model.poisson_cdf(signal, theta, r, mean_muons)
        else:
            values = model.poisson_pdf(signal, theta, r, mean_muons)
        ax.plot(signal, values, "k--", label=f"Poisson, ⟨n⟩ = {mean_muons:g}")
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
    places them (the projection is linear: scaling the ground position scales
    the distance and keeps the shower-plane azimuth)."""
    import math

    x0, y0 = (float(c) for c in station)
    along = float(model.shower_plane_distance(x0, y0, theta, phi))
    if not along > 0:
        raise ValueError("the stations run along the ray through `station`, which must not be the core")
    # The tool's steps, in the same operations (libm's log and exp).
    step = math.log(rmax / rmin) / (points - 1) if points > 1 else 0.0
    distances = [rmax if i + 1 == points and points > 1 else rmin * math.exp(step * i) for i in range(points)]
    scale = np.array(distances) / along
    return scale * x0, scale * y0


def em_ratio(model, thetas, phi=0, rmin=100, rmax=4000, ax=None, station=(0.0, 1000.0), points=60):
    """S_em/S_μ of an orvane.EMComponent against the shower-plane distance of
    stations along the ray from the core through `station` (x, y) [m], one
    line per zenith in `thetas` [rad], for a shower of azimuth `phi` [rad];
    distances from `rmin` to `rmax` [m] on a logarithmic axis."""
    ax = _axes(ax)
    for theta in np.atleast_1d(thetas):
        x, y = ray_stations(model, theta, phi, station, rmin, rmax, points)
        ax.plot(model.shower_plane_distance(x, y, theta, phi), model.signal_ratio(x, y, theta, phi),
                label=f"θ = {_angle(theta)}")
    import matplotlib.ticker

    ax.set_xscale("log")
    ax.set_xlim(rmin, rmax)
    # Plain numbers at 1, 2 and 5 times the powers of ten.
    ax.xaxis.set_major_locator(matplotlib.ticker.LogLocator(subs=(1, 2, 5)))
    ax.xaxis.set_major_formatter(matplotlib.ticker.ScalarFormatter())
    ax.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
    ax.set_ylim(bottom=0)
    ax.set_xlabel("distance from the shower axis in the shower plane, r [m]")
    ax.set_ylabel(r"$S_\mathrm{em}\,/\,S_\mu$")
    ax.set_title(f"{model.name}: φ = {_angle(phi)}, stations on the ray through ({station[0]:g}, {station[1]:g}) m",
                 fontsize="medium")
    ax.legend()
    return ax


def _energy(energy):
    exponent = int(np.floor(np.log10(energy)))
    mantissa = energy / 10.0 ** exponent
    if abs(mantissa - 1) < 1e-9:
        return rf"$10^{{{exponent}}}$ eV"
    return rf"${mantissa:.3g}\times10^{{{exponent}}}$ eV"


def muon_map(profile, theta, phi, energy, extent=4000, bins=81, ax=None):
    """The expected muon number in the tank of an orvane.MuonProfile on a
    square ground grid of `bins` × `bins` stations from -`extent` to
    `extent` [m] around the core (x east, y north), as a colour map with a
    logarithmic colour scale over four decades below the largest value
    (stations below it are drawn in the lowest colour, none in grey), for a
    shower of zenith `theta`, azimuth `phi` [rad] and `energy` [eV]. The
    arrow points from the core towards the shower azimuth."""
    import matplotlib.colors

    ax = _axes(ax)
    centers = np.linspace(-extent, extent, bins)
    half = (centers[1] - centers[0]) / 2 if bins > 1 else extent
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
    ax.annotate(f"azimuth φ = {_angle(phi)}", xy=(arrow * np.cos(phi), arrow * np.sin(phi)), xytext=(0, 6),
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
    """A histogram of `samples` photoelectron numbers drawn by an
    orvane.TankSimulator for a `particle` ("muon", "electron", "gamma") of
    kinetic `energy` [eV] at zenith `theta` [rad], in bins of whole
    photoelectron numbers (wider for large numbers), with the mean of the
    tables marked."""
    ax = _axes(ax)
    pe = simulator.pe(particle, energy, theta, size=samples)
    mean = simulator.mean_pe(particle, energy, theta)
    top = int(pe.max()) if pe.size else 10
    width = max(1, int(np.ceil((top + 1) / 120)))
    edges = np.arange(-0.5, top + width + 0.5, width)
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
    """An orvane.root histogram: a 1-D one as steps (with error bars from
    its variances when `errors`) over the bins that hold something, a 2-D
    one as a colour map with a colour bar; axis titles from the histogram.
    `log`: a logarithmic value axis (1-D) or colour scale (2-D)."""
    import textwrap

    import matplotlib.colors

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
            norm = matplotlib.colors.LogNorm(*(positive.min(), positive.max()) if positive.size else (None, None))
            values = np.ma.masked_less_equal(values, 0)
        mesh = ax.pcolormesh(xedges, yedges, values.T, norm=norm)
        ax.figure.colorbar(mesh, ax=ax, label=value_title or "content")
        ax.set_ylabel(axis_titles[1] or "y")
    ax.set_xlabel(axis_titles[0] or "x")
    heading = f"{h.name}: {title}" if title and title != h.name else h.name
    ax.set_title(textwrap.fill(heading, 60), fontsize="medium")
    return ax
