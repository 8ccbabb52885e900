#!/usr/bin/python3
"""The closure of the muon-scale fit with the shipped models: 2000 events at
each of theta in {65, 75} deg x N19 in {0.5, 1, 2} with the simple tank
model, the parametric muon profile and EMComponentZor, and one point with
the tabular model. Prints the README's table (Markdown) and draws the
figure; exits with 1 when a point is outside the limits.

    PYTHONPATH=build/release/python /usr/bin/python3 scripts/muon-scale-closure.py [--events 2000] [--plot docs/muon-scale-closure.png]

Each point is `python3 -m orvane.reco closure --fix-core` with a seed of its own; the
numbers do not depend on the machine or on the number of threads.
"""

import argparse
import pathlib
import sys

import orvane
import orvane.plot
import orvane.reco as reco
from orvane.units import deg

EXAMPLES = pathlib.Path(__file__).resolve().parents[1] / "examples"

# (tank model, zenith [deg], N19, seed)
POINTS = [("SimpleTankResponse.xml", theta, n19, seed)
          for seed, (theta, n19) in enumerate(((t, n) for t in (65, 75) for n in (0.5, 1, 2)), start=1)]
POINTS.append(("TabularTankResponse.xml", 65, 1, 7))


def passes(r):
    bias_limit = 0.02 if r["n19"] == 0.5 else 0.01
    return (abs(r["bias"][0]) <= bias_limit and abs(r["pull_mean"][0]) <= 0.05
            and abs(r["pull_width"][0] - 1) <= 0.05 and r["converged"] == r["events"])


def table(results):
    lines = ["| tank model | θ | N19 | events (converged) | bias N19_fit/N19_true − 1 | pull mean | pull width "
             "| resolution | within the limits |",
             "|---|---|---|---|---|---|---|---|---|"]
    for r in results:
        lines.append(
            f"| {r['tank']} | {r['theta']:g}° | {r['n19']:g} | {r['events']} ({r['converged']}) "
            f"| {r['bias'][0]:+.4f} ± {r['bias'][1]:.4f} | {r['pull_mean'][0]:+.3f} ± {r['pull_mean'][1]:.3f} "
            f"| {r['pull_width'][0]:.3f} ± {r['pull_width'][1]:.3f} "
            f"| {r['resolution'][0]:.3f} ± {r['resolution'][1]:.3f} | {'yes' if passes(r) else 'no'} |")
    return "\n".join(lines)


def figure(results, path):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 2, figsize=(10, 7.5), constrained_layout=True)
    colours = {0.5: "tab:blue", 1: "tab:orange", 2: "tab:green"}
    for row, theta in enumerate((65, 75)):
        for r in (r for r in results if r["theta"] == theta):
            tabular = r["tank"] == "tabular"
            orvane.plot.closure(r, axes=axes[row], label=f"N19 = {r['n19']:g}" + (", tabular" if tabular else ""),
                              color="black" if tabular else colours[r["n19"]], linestyle="--" if tabular else "-")
        for ax in axes[row]:
            ax.set_title(f"θ = {theta}°, φ = 0°")
    fig.suptitle("Closure of the muon-scale fit: parametric muon profile, EMComponentZor, simple tank model "
                 "(dashed: tabular); 2000 events per curve", fontsize=10)
    fig.savefig(path, dpi=110)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--events", type=int, default=2000)
    parser.add_argument("--threads", type=int, default=None)
    parser.add_argument("--plot", help="figure file")
    args = parser.parse_args()
    profile = orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml")
    em = orvane.EMComponent(EXAMPLES / "EMComponent" / "EMComponentZor.xml")
    tanks = {}
    results = []
    for tank_file, theta, n19, seed in POINTS:
        print(f"{tank_file}: theta {theta} deg, N19 {n19}, seed {seed}", file=sys.stderr)
        tank = tanks.setdefault(tank_file, orvane.TankResponse(EXAMPLES / tank_file))
        events = reco.simulate(tank, profile, em, theta=theta * deg, phi=0.0, n19=n19, events=args.events, seed=seed)
        summary = reco.closure(events, reco.fit_events(events, tank, profile, em, threads=args.threads, fix_core=True))
        summary.update(tank="tabular" if "Tabular" in tank_file else "simple", theta=theta, n19=n19)
        results.append(summary)
    print(table(results))
    if args.plot:
        figure(results, args.plot)
    return 0 if all(passes(r) for r in results) else 1


if __name__ == "__main__":
    sys.exit(main())
