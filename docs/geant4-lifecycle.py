# SPDX-License-Identifier: BSD-3-Clause
"""Draws the life of Geant4's run manager under tls::Geant4Manager with two
simulation modules (docs/geant4-lifecycle.png on the Geant4 page).

    /usr/bin/python3 docs/geant4-lifecycle.py docs/geant4-lifecycle.png
"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

LANES = ["module A", "module B", "Geant4Manager"]
# (time, lane, text): the calls in the order a framework process makes them.
CALLS = [
    (0.5, 2, "first GetInstance:\nrun manager, global physics list,\n\"Default\" customization"),
    (1.6, 0, "AddCustomization(\"A\")"),
    (2.6, 1, "AddCustomization(\"B\")"),
    (3.7, 0, "Customize(\"A\")"),
    (3.7, 2, "physics initialised from\nDefault + A + B"),
    (4.8, 1, "Customize(\"B\")"),
    (5.9, 0, "Customize(\"A\")"),
    (7.0, 0, "NotifyDelete()"),
    (8.1, 1, "NotifyDelete()"),
    (8.1, 2, "count complete:\nrun manager deleted"),
]


def main(output):
    figure, ax = plt.subplots(figsize=(9.5, 3.6))
    # Under the manager's lane: how long the run manager and its physics live.
    ax.broken_barh([(0.5, 7.6)], (1.66, 0.14), color="C0", alpha=0.35)
    ax.text(0.6, 1.73, "run manager exists", fontsize=7.5, va="center")
    ax.broken_barh([(3.7, 4.4)], (1.48, 0.14), color="C2", alpha=0.45)
    ax.text(3.8, 1.55, "physics initialised (all registered lists)", fontsize=7.5, va="center")
    for lane in range(len(LANES)):
        ax.axhline(lane, color="0.7", linewidth=0.8, zorder=0)
    for time, lane, text in CALLS:
        ax.plot(time, lane, "o", color="C3" if lane == 2 else "C1", zorder=3)
        ax.annotate(text, (time, lane), xytext=(0, 9), textcoords="offset points", ha="center", va="bottom",
                    fontsize=7.5)
    ax.set_yticks(range(len(LANES)), LANES)
    ax.set_ylim(-0.5, 2.95)
    ax.set_xlim(0, 9)
    ax.set_xticks([])
    ax.set_xlabel("time in the framework process →")
    ax.set_title("Geant4 run management: two modules sharing one run manager")
    for side in ("top", "right"):
        ax.spines[side].set_visible(False)
    figure.tight_layout()
    figure.savefig(output, dpi=110)


if __name__ == "__main__":
    main(sys.argv[1])
