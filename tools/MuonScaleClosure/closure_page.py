#!/usr/bin/python3
"""The closure table and figure of docs/reconstruction.md from the JSON
summaries of orvane-muon-scale-closure --json (one file per point).

    tools/MuonScaleClosure/closure_page.py FIGURE.png SUMMARY.json...

Prints the Markdown table on standard output and draws the figure: per
zenith, the N19 bias, the pull width, the coverage of [n19_lower,
n19_upper] and the core's pull widths against N19, with their errors.
"""

import json
import os
import sys


def load(paths):
    points = []
    for path in paths:
        with open(path, encoding="utf-8") as f:
            d = json.load(f)
        d["label"] = os.path.basename(path)
        points.append(d)
    return points


def models(d):
    name = d["label"]
    if name.startswith("tabular"):
        return "tabular tank"
    if name.startswith("histogram"):
        return "histogram profile"
    return "simple"


def row(d):
    def pm(key, fmt):
        v, e = d[key]
        return f"{v:{fmt}} ± {e:{fmt[1:] if fmt.startswith('+') else fmt}}"

    converged = d["converged"] / d["events"]
    return ("| " + " | ".join([
        models(d), f"{d['theta_deg']:g}", f"{d['phi_deg']:g}", f"{d['n19_true']:g}", f"{converged:.1%}",
        f"{d['events_with_saturated'] / d['events']:.0%}",
        pm("bias", "+.4f"), pm("pull_width", ".3f"), pm("coverage", ".3f"),
        pm("core_bias_x_m", "+.1f"), pm("core_bias_y_m", "+.1f"),
        f"{d['core_resolution_x_m'][0]:.0f} / {d['core_resolution_y_m'][0]:.0f}",
        pm("core_pull_width_x", ".3f"), pm("core_pull_width_y", ".3f"),
        f"{robust_width(d['core_pulls_x']):.2f} / {robust_width(d['core_pulls_y']):.2f}",
    ]) + " |")


def robust_width(values):
    """Half the distance between the 15.9 % and 84.1 % quantiles."""
    v = sorted(values)
    if len(v) < 10:
        return float("nan")
    return 0.5 * (v[int(0.8413 * len(v))] - v[int(0.1587 * len(v))])


HEADER = ("| models | θ [°] | φ [°] | N19 | converged | events with a saturated station | "
          "N19 bias | N19 pull width | coverage | core bias x [m] | core bias y [m] | "
          "core resolution x / y [m] | core pull width x | core pull width y | core pull 68 % half-width x / y |")


def figure(points, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import matplotlib.ticker

    simple = [d for d in points if models(d) == "simple" and d["phi_deg"] == 0]
    zeniths = sorted({d["theta_deg"] for d in simple})
    fig, axes = plt.subplots(2, 2, figsize=(10, 7.5), constrained_layout=True)
    panels = [
        (axes[0][0], "bias", "N19 bias: mean of N19 fitted / N19 simulated − 1 (goal ±1 %, ±2 % at 0.5)",
         [(-0.01, 0.01)]),
        (axes[0][1], "pull_width", "N19 pull width", [(0.85, 1.15)]),
        (axes[1][0], "coverage", "coverage of [n19_lower, n19_upper]", [(0.653, 0.713)]),
        (axes[1][1], "core_pull_width_x", "core pull width (x: filled, y: open)", [(0.85, 1.15)]),
    ]
    colours = {60: "tab:blue", 70: "tab:orange", 80: "tab:green"}
    for ax, key, title, bands in panels:
        for lo, hi in bands:
            ax.axhspan(lo, hi, color="0.92", zorder=0, label="goal")
        for k, theta in enumerate(zeniths):
            rows = sorted((d for d in simple if d["theta_deg"] == theta), key=lambda d: d["n19_true"])
            x = [d["n19_true"] * (1 + 0.04 * (k - 1)) for d in rows]
            ax.errorbar(x, [d[key][0] for d in rows], yerr=[d[key][1] for d in rows], marker="o", capsize=3,
                        color=colours.get(theta), label=f"θ = {theta:g}°")
            if key == "core_pull_width_x":
                ax.errorbar(x, [d["core_pull_width_y"][0] for d in rows],
                            yerr=[d["core_pull_width_y"][1] for d in rows], marker="o", mfc="white", capsize=3,
                            color=colours.get(theta), linestyle="--")
        ax.set_xscale("log")
        ax.xaxis.set_minor_formatter(matplotlib.ticker.NullFormatter())
        ax.set_xticks([0.5, 1, 3])
        ax.set_xticklabels(["0.5", "1", "3"])
        ax.set_xlabel("N19 simulated")
        ax.set_title(title, fontsize=10)
        handles, labels = ax.get_legend_handles_labels()
        unique = dict(zip(labels, handles))
        ax.legend(unique.values(), unique.keys(), fontsize=8, frameon=False)
    axes[0][0].set_ylim(-0.03, 0.03)
    axes[1][1].set_ylim(0.8, 2.7)
    fig.suptitle("Closure of the joint fit of core and N19: 2000 events per point, simple tank model, parametric "
                 "muon profile,\nEMComponentZor, 2 % dead stations, saturation at 400 VEM, φ = 0° (goal bands grey)",
                 fontsize=10)
    fig.savefig(path, dpi=110)


def main():
    path, sources = sys.argv[1], sys.argv[2:]
    points = load(sources)
    order = {"simple": 0, "tabular tank": 1, "histogram profile": 2}
    points.sort(key=lambda d: (order[models(d)], d["phi_deg"], d["theta_deg"], d["n19_true"]))
    print(HEADER)
    print("|" + "---|" * HEADER.count(" | ") + "---|")
    for d in points:
        print(row(d))
    figure(points, path)


if __name__ == "__main__":
    main()
