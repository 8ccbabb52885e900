# SPDX-License-Identifier: BSD-3-Clause
"""Evaluates a tank response model on a grid of signal and zenith and writes
the result as ROOT histograms: one TH2D of the signal density for 3 muons
over (signal, zenith), one TH1D of the density per muon number at 70°, and
the Poisson fold for a mean of 4.5 muons.

    python3 examples/python/tank_response_grid.py examples/SimpleTankResponse.xml grid.root
    orvane root ls grid.root

This runs as it stands where the package is installed under /usr/local or
by pip into a venv; under another prefix with
PYTHONPATH=<prefix>/lib/python3/dist-packages, from a build tree with
PYTHONPATH=build/release/python.
"""

import argparse

import numpy as np

import orvane
from orvane.units import deg, m


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("config", help="tank response configuration, e.g. examples/SimpleTankResponse.xml")
    parser.add_argument("output", help="ROOT file to write")
    parser.add_argument("--r", type=float, default=1000.0, help="distance from the shower axis [m] (default 1000)")
    arguments = parser.parse_args()

    model = orvane.TankResponse(arguments.config)
    r = arguments.r * m

    # Bin edges and centres: 0 to 12 VEM in 0.1 VEM, the model's zenith range in 1°.
    signal_edges = np.linspace(0, 12, 121)
    signals = (signal_edges[:-1] + signal_edges[1:]) / 2
    low, high = (round(t / deg) for t in model.theta_range)
    theta_edges = np.arange(low, high + 1.0) * deg
    thetas = (theta_edges[:-1] + theta_edges[1:]) / 2

    # Broadcasting: (120, 1) signals against (27,) zeniths give a (120, 27) grid.
    density = model.pdf(signals[:, np.newaxis], thetas, r, 3)
    histograms = {
        "pdf_n3": {"values": density, "xedges": signal_edges, "yedges": theta_edges / deg,
                   "title": f"{model.name}, 3 muons, r = {arguments.r:g} m;signal [VEM];zenith [deg]"},
    }
    for muons in (1, 2, 3):
        histograms[f"theta70/pdf_n{muons}"] = {
            "values": model.pdf(signals, 70 * deg, r, muons), "edges": signal_edges,
            "title": f"{muons} muon(s), zenith 70 deg;signal [VEM]"}
    histograms["theta70/pdf_poisson"] = {
        "values": model.poisson_pdf(signals, 70 * deg, r, 4.5), "edges": signal_edges,
        "title": "Poisson mean 4.5 muons, zenith 70 deg;signal [VEM]"}

    orvane.root.write(arguments.output, histograms)
    print(f"wrote {len(histograms)} histograms of {model.name} to {arguments.output}")


if __name__ == "__main__":
    main()
