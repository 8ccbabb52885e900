"""Figures of the muon-scale closure: the distributions of N19_fit/N19_true
and of the pulls, with the summary numbers in the legend."""

import numpy as np

RATIO_BINS = np.linspace(0.5, 1.5, 81)
PULL_BINS = np.linspace(-4, 4, 65)


def closure(summary, axes=None, label=None, **style):
    """Draws the ratio and pull distributions of a closure summary
    (orvane.reco.closure) into two Axes (made when not given) and returns
    them. `label` names the curve; the pull panel gets the standard normal
    density once."""
    import matplotlib.pyplot as plt

    if axes is None:
        _, axes = plt.subplots(1, 2, figsize=(10, 4), constrained_layout=True)
    ratio_ax, pull_ax = axes
    style = dict(dict(histtype="step", density=True, linewidth=1.4), **style)
    b, pm, pw = summary["bias"], summary["pull_mean"], summary["pull_width"]
    prefix = f"{label}: " if label else ""
    ratio_ax.hist(summary["ratios"], bins=RATIO_BINS,
                  label=f"{prefix}bias {b[0]:+.4f} ± {b[1]:.4f}", **style)
    pull_ax.hist(summary["pulls"], bins=PULL_BINS,
                 label=f"{prefix}mean {pm[0]:+.3f}, width {pw[0]:.3f}", **style)
    if not any(line.get_label() == "N(0, 1)" for line in pull_ax.get_lines()):
        x = np.linspace(-4, 4, 200)
        pull_ax.plot(x, np.exp(-x * x / 2) / np.sqrt(2 * np.pi), color="grey", linewidth=1, label="N(0, 1)")
    ratio_ax.set_xlabel("N19 fitted / N19 simulated")
    pull_ax.set_xlabel("pull (N19 fitted − N19 simulated) / σ")
    for ax in axes:
        ax.set_ylabel("fraction of events per unit")
        # Room above the peaks for the legend, which grows with every curve.
        entries = len(ax.get_legend_handles_labels()[1])
        peak = max(patch.get_path().vertices[:, 1].max() for patch in ax.patches)
        ax.set_ylim(0, peak * (1.15 + 0.09 * entries))
        ax.legend(fontsize=7.5, frameon=False, loc="upper left")
    return axes


def closure_figure(summary, title=None):
    """A figure of one closure summary, titled."""
    axes = closure(summary)
    fig = axes[0].figure
    if title:
        fig.suptitle(f"{title}: {summary['converged']} of {summary['events']} fits converged", fontsize=10)
    return fig
