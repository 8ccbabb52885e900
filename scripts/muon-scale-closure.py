#!/usr/bin/python3
"""The closure of the muon-scale fit with the shipped models: 2000 events at
each of theta in {65, 75} deg x N19 in {0.5, 1, 2} with the simple tank
model, the parametric muon profile and EMComponentZor, and one point with
the tabular model. Prints the README's table (Markdown) and draws the
figure.

    /usr/bin/python3 scripts/muon-scale-closure.py build/release [--events 2000] [--plot docs/muon-scale-closure.png]

Each point runs the library's closure tool (tools/MuonScaleClosure) with a
seed of its own; the numbers do not depend on the machine or the number
of threads.
"""

import argparse
import json
import pathlib
import subprocess
import sys

SOURCE = pathlib.Path(__file__).resolve().parents[1]
EXAMPLES = SOURCE / "examples"
SIMPLE = EXAMPLES / "SimpleTankResponse.xml"
TABULAR = EXAMPLES / "TabularTankResponse.xml"
PROFILE = EXAMPLES / "ParametricMuonProfile.xml"
EM = EXAMPLES / "EMComponent" / "EMComponentZor.xml"

# (tank model, zenith [deg], N19, seed)
POINTS = [(SIMPLE, theta, n19, seed)
          for seed, (theta, n19) in enumerate(((t, n) for t in (65, 75) for n in (0.5, 1, 2)), start=1)]
POINTS.append((TABULAR, 65, 1, 7))


def run_point(tool, tank, theta, n19, seed, events, threads):
    command = [str(tool), "--tank-response", str(tank), "--muon-profile", str(PROFILE), "--em", str(EM),
               "--theta", str(theta), "--phi", "0", "--n19", str(n19), "--events", str(events),
               "--seed", str(seed), "--threads", str(threads), "--json"]
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    # The tabular model prints its construction progress before the summary.
    result = json.loads(out.strip().splitlines()[-1])
    result["tank"] = "tabular" if tank == TABULAR else "simple"
    return result


def passes(r):
    bias_limit = 0.02 if r["n19_true"] == 0.5 else 0.01
    return (abs(r["bias"][0]) <= bias_limit and abs(r["pull_mean"][0]) <= 0.05
            and abs(r["pull_width"][0] - 1) <= 0.05 and r["converged"] == r["events"])


def table(results):
    lines = ["| tank model | θ | N19 | events (converged) | bias N19_fit/N19_true − 1 | pull mean | pull width "
             "| resolution | within the limits |",
             "|---|---|---|---|---|---|---|---|---|"]
    for r in results:
        lines.append(
            f"| {r['tank']} | {r['theta_deg']:g}° | {r['n19_true']:g} | {r['events']} ({r['converged']}) "
            f"| {r['bias'][0]:+.4f} ± {r['bias'][1]:.4f} | {r['pull_mean'][0]:+.3f} ± {r['pull_mean'][1]:.3f} "
            f"| {r['pull_width'][0]:.3f} ± {r['pull_width'][1]:.3f} "
            f"| {r['resolution'][0]:.3f} ± {r['resolution'][1]:.3f} | {'yes' if passes(r) else 'no'} |")
    return "\n".join(lines)


def figure(results, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np

    fig, axes = plt.subplots(2, 2, figsize=(10, 7.5), constrained_layout=True)
    colours = {0.5: "tab:blue", 1: "tab:orange", 2: "tab:green"}
    ratio_bins = np.linspace(0.5, 1.5, 81)
    pull_bins = np.linspace(-4, 4, 65)
    for row, theta in enumerate((65, 75)):
        for r in (r for r in results if r["theta_deg"] == theta):
            style = dict(histtype="step", density=True, linewidth=1.4, color=colours[r["n19_true"]])
            label = f"N19 = {r['n19_true']:g}"
            if r["tank"] == "tabular":
                style.update(linestyle="--", color="black")
                label += " (tabular tank)"
            axes[row, 0].hist(r["ratios"], bins=ratio_bins, label=label, **style)
            axes[row, 1].hist(r["pulls"], bins=pull_bins, label=label, **style)
        x = np.linspace(-4, 4, 200)
        axes[row, 1].plot(x, np.exp(-x * x / 2) / np.sqrt(2 * np.pi), color="grey", linewidth=1, label="N(0, 1)")
        axes[row, 0].set_xlabel("N19 fitted / N19 simulated")
        axes[row, 1].set_xlabel("pull (N19 fitted − N19 simulated) / σ")
        for ax in axes[row]:
            ax.set_ylabel("fraction of events per unit")
            ax.set_title(f"θ = {theta}°, φ = 0°")
            ax.legend(fontsize=8, frameon=False)
    fig.suptitle("Closure of the muon-scale fit: parametric muon profile, EMComponentZor, simple tank model "
                 "(dashed: tabular); 2000 events per curve", fontsize=10)
    fig.savefig(path, dpi=110)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="the build folder (with tools/MuonScaleClosure)")
    parser.add_argument("--events", type=int, default=2000)
    parser.add_argument("--threads", type=int, default=4)
    parser.add_argument("--plot", help="figure file")
    args = parser.parse_args()
    tool = pathlib.Path(args.build) / "tools" / "MuonScaleClosure" / "orvane-muon-scale-closure"
    results = []
    for tank, theta, n19, seed in POINTS:
        print(f"running {tank.stem} theta {theta} N19 {n19} seed {seed}", file=sys.stderr)
        results.append(run_point(tool, tank, theta, n19, seed, args.events, args.threads))
    print(table(results))
    if args.plot:
        figure(results, args.plot)
    return 0 if all(passes(r) for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
