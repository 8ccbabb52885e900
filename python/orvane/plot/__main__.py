"""python3 -m orvane.plot SUBCOMMAND ... -o FILE: the plots of orvane.plot from
the command line, with the options of the orvane tool's subcommands (angles
in degrees, distances in m, particle energies in GeV, shower energies in eV).

    python3 -m orvane.plot tank-response --config examples/SimpleTankResponse.xml --theta 70 --r 1000 \\
        --muons 1 2 3 --mean-muons 2.5 -o signal.png
    python3 -m orvane.plot em-ratio --config examples/EMComponent/EMComponentZor.xml --theta 60 70 80 -o em.svg
    python3 -m orvane.plot muon-map --config examples/OndrelMuonProfile.xml --theta 66 --phi 30 --energy 3e19 -o map.pdf
    python3 -m orvane.plot pe --data examples/TabulatedTankSimulator --particle muon --energy 3 --theta 60 -o pe.png
    python3 -m orvane.plot root examples/skelmar-single-muon.root p60_1 -o h.png

The format follows the file name (.png, .pdf, .svg); no display is needed.
A mistake is one line on standard error and a non-zero exit status.
"""

import argparse
import math
import os
import sys

import matplotlib

matplotlib.use("Agg")

import matplotlib.figure  # noqa: E402  (after the backend is chosen)

import orvane  # noqa: E402
import orvane.plot as plot  # noqa: E402
from orvane import _orvane  # noqa: E402
from orvane import _command as command  # noqa: E402
from orvane._command import UsageError  # noqa: E402
from orvane.units import GeV, deg  # noqa: E402

FORMATS = (".png", ".pdf", ".svg")
PROGRAM = "python3 -m orvane.plot"


# As the orvane tool bounds them: a map of at most 250 000 stations, at most
# 10^8 samples drawn.
MAX_MAP_BINS = 500
MAX_SAMPLES = 100_000_000
MAX_MUONS = 1_000_000_000
MAX_GRID_POINTS = 1_000_000  # as the tool's grids
# Beyond this mean the Poisson fold falls short (the tool's limit too).
MAX_MEAN_MUONS = orvane.TankResponse.MAX_MEAN_MUONS

_number = command.float_in()


def _parser():
    parser = command.Parser(prog=PROGRAM, prefix="orvane.plot", description=__doc__.split("\n\n")[0],
                            formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True, metavar="SUBCOMMAND",
                                     parser_class=command.Parser)

    def subcommand(name, help):
        sub = commands.add_parser(name, help=help, description=help, prefix="orvane.plot")
        sub.add_argument("-o", "--output", required=True, help="figure file: .png, .pdf or .svg")
        sub.add_argument("--dpi", type=command.float_in(10, 2400), default=150,
                         help="resolution of a PNG [dots per inch], 10 to 2400 (default 150)")
        return sub

    def model(sub, what):
        sub.add_argument("--config", required=True, help=f"XML configuration file holding the {what} element")
        sub.add_argument("--model", help="element name of the model in the file (default: as the orvane tool)")

    sub = subcommand("tank-response", "Signal PDF (or CDF) for n muons and the Poisson fold")
    model(sub, "tank response model")
    sub.add_argument("--theta", type=_number, required=True, help="shower zenith [deg]")
    sub.add_argument("--r", type=_number, required=True, help="distance of the tank from the shower axis [m]")
    sub.add_argument("--muons", type=command.bounded_int(0, MAX_MUONS), nargs="*", default=[1, 2, 3], help="muon numbers (default 1 2 3)")
    sub.add_argument("--mean-muons", type=command.float_in(0.0, MAX_MEAN_MUONS), help="also the fold over a Poisson muon number of this mean")
    sub.add_argument("--table", metavar="GRID",
                     help="signal grid [VEM]: FROM:TO:STEP, or FROM:TO:xFACTOR for a geometric one (default: up to "
                          "4 spreads past the means)")
    sub.add_argument("--cdf", action="store_true", help="the CDF instead of the PDF")

    sub = subcommand("em-ratio", "S_em/S_mu along the shower-plane distance, one line per zenith")
    model(sub, "EM component")
    sub.add_argument("--theta", type=_number, nargs="+", required=True, help="shower zeniths [deg]")
    sub.add_argument("--phi", type=_number, default=0, help="shower azimuth [deg], from east towards north (default 0)")
    sub.add_argument("--x", type=_number, default=0, help="the stations lie towards this point east of the core [m]")
    sub.add_argument("--y", type=_number, default=1000, help="... and north of the core [m] (default 0, 1000)")
    sub.add_argument("--grid", nargs="+", metavar="GRID", default=["100", "4000", "60"],
                     help="shower-plane distances [m] of the stations: FROM:TO:STEP, or FROM:TO:xFACTOR for a "
                          "geometric grid, or RMIN RMAX N for N log-spaced ones (default 100 4000 60)")

    sub = subcommand("muon-map", "Muon number in the tank on a ground grid around the core")
    model(sub, "muon profile")
    sub.add_argument("--theta", type=_number, required=True, help="shower zenith [deg]")
    sub.add_argument("--phi", type=_number, required=True, help="shower azimuth [deg], from east towards north")
    sub.add_argument("--energy", type=_number, required=True, help="shower energy [eV]")
    sub.add_argument("--extent", type=_number, default=4000, help="the grid runs from -EXTENT to EXTENT [m] (default 4000)")
    sub.add_argument("--bins", type=command.bounded_int(2, MAX_MAP_BINS), default=81,
                     help=f"stations per side, 2 to {MAX_MAP_BINS} (default 81)")

    sub = subcommand("pe", "Photoelectron spectrum from the tabulated tank simulator")
    sub.add_argument("--data", required=True, help="data directory holding cdffiles-2010/ (table files)")
    sub.add_argument("--particle", required=True, choices=["muon", "electron", "gamma"])
    sub.add_argument("--energy", type=_number, required=True, help="kinetic energy [GeV]")
    sub.add_argument("--theta", type=_number, required=True, help="zenith [deg]")
    sub.add_argument("--samples", type=command.bounded_int(1, MAX_SAMPLES), default=10000,
                     help="samples drawn (default 10000)")
    sub.add_argument("--seed", type=command.bounded_int(0, 2**64 - 1), default=1, help="seed of the random stream (default 1)")

    sub = subcommand("root", "One histogram of a ROOT file")
    sub.add_argument("file", help="ROOT file")
    sub.add_argument("name", help="key of the histogram: name, dir/name, name;cycle")
    sub.add_argument("--errors", action="store_true", help="error bars from the variances (1-D)")
    sub.add_argument("--log", action="store_true", help="logarithmic value axis (1-D) or colour scale (2-D)")
    return parser




def _draw(options, ax):
    if options.command == "tank-response":
        model = orvane.TankResponse(options.config, options.model)
        signal = _orvane._parse_grid(options.table, "--table") if options.table else None
        if not options.muons and options.mean_muons is None:
            raise UsageError("tank-response: give --muons N ... or --mean-muons MU")
        return plot.tank_response(model, options.theta * deg, options.r, muons=options.muons,
                                  mean_muons=options.mean_muons, signal=signal, cdf=options.cdf, ax=ax)
    if options.command == "em-ratio":
        model = orvane.EMComponent(options.config, options.model)
        thetas = [t * deg for t in options.theta]
        station = (options.x, options.y)
        if len(options.grid) == 1:
            return plot.em_ratio(model, thetas, options.phi * deg, ax=ax, station=station,
                                 distances=_orvane._parse_grid(options.grid[0], "--grid"))
        try:
            rmin, rmax, count = options.grid
            rmin, rmax = command.finite_float(rmin), command.finite_float(rmax)
            count = command.bounded_int(1, MAX_GRID_POINTS)(count)
        except (ValueError, argparse.ArgumentTypeError):
            raise UsageError("--grid takes FROM:TO:STEP, FROM:TO:xFACTOR or RMIN RMAX N "
                             f"(N a whole number from 1 to {MAX_GRID_POINTS})") from None
        if not 0 < rmin <= rmax:
            raise UsageError("--grid needs 0 < RMIN <= RMAX and a whole number N >= 1")
        return plot.em_ratio(model, thetas, options.phi * deg, rmin, rmax, ax=ax, station=station, points=count)
    if options.command == "muon-map":
        if not options.energy > 0:
            raise UsageError("muon-map: --energy must be a positive number of eV")
        if options.bins < 2 or not options.extent > 0:
            raise UsageError("muon-map: need --bins of 2 or more and a positive --extent")
        profile = orvane.MuonProfile(options.config, options.model)
        return plot.muon_map(profile, options.theta * deg, options.phi * deg, options.energy,
                             extent=options.extent, bins=options.bins, ax=ax)
    if options.command == "pe":
        if options.samples < 1:
            raise UsageError("pe: --samples must be at least 1")
        simulator = orvane.TankSimulator(options.data, seed=options.seed)
        # Degrees converted as the orvane tool converts them (x * pi / 180).
        return plot.pe_spectrum(simulator, options.particle, options.energy * GeV, options.theta * math.pi / 180,
                                samples=options.samples, ax=ax)
    with orvane.root.open(options.file) as f:
        return plot.histogram(f[options.name], ax=ax, errors=options.errors, log=options.log)


def make_figure(arguments):
    """The figure the command line `arguments` describe, and the parsed
    options; raises UsageError, orvane.Error, OSError or ValueError."""
    options = _parser().parse_args(arguments)
    if os.path.splitext(options.output)[1].lower() not in FORMATS:
        raise UsageError(f"-o: the file name must end in {', '.join(FORMATS)}")
    # The map's square box and its colour bar fill the figure's height.
    size = (6.4, 5.0) if options.command == "muon-map" else (6.4, 4.4)
    figure = matplotlib.figure.Figure(figsize=size, layout="constrained")
    _draw(options, figure.add_subplot())
    return figure, options


def _run(arguments):
    figure, options = make_figure(arguments)
    command.save_figure(figure, options.output, dpi=options.dpi)


def main(arguments=None):
    """Draws the figure `arguments` (default: sys.argv[1:]) describe; the
    exit status (0, 1 for a failure, 2 for a mistake in the command line)."""
    return command.run_main("orvane.plot", _run, arguments, program=PROGRAM)


if __name__ == "__main__":
    sys.exit(main())
