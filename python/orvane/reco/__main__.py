# SPDX-License-Identifier: BSD-3-Clause
"""python3 -m orvane.reco simulate|fit|closure|study: inclined events, their
muon-scale fits, the closure of the two, and the systematic study of the
tank response models against a truth. Data go to standard output (or
-o FILE), messages and errors to standard error; an error is one line and
exit status 1 (2 for a mistake in the command line)."""

import contextlib
import json
import os
import sys

from .. import EMComponent, MuonProfile, TankResponse
from .. import _command as command
from ..units import deg
from . import MAX_THREADS, _finite_or_none, closure, fit_events, read_events, simulate, write_events, write_fits
from .studies import CHUNK_EVENTS, _Progress

PROGRAM = "python3 -m orvane.reco"


# The fit's range of N19 bounds what is worth simulating; beyond it the
# muon numbers leave what the Poisson draws take.
MAX_N19 = 1e3
MAX_EVENTS = 10_000_000

_number = command.float_in()


def _models(args):
    # What the models print while they build goes to standard error (the
    # package's library output), so that standard output carries only data.
    tank = TankResponse(args.tank_response)
    profile = MuonProfile(args.muon_profile)
    em = EMComponent(args.em) if args.em else None
    return tank, profile, em


def _add_models(p):
    p.add_argument("--tank-response", required=True, metavar="CFG", help="tank response configuration")
    p.add_argument("--muon-profile", required=True, metavar="CFG", help="muon profile configuration")
    p.add_argument("--em", metavar="CFG", help="EM component configuration (none: no EM signal)")


def _add_shower(p):
    p.add_argument("--theta", type=_number, required=True, metavar="DEG", help="zenith [deg]")
    p.add_argument("--phi", type=_number, required=True, metavar="DEG", help="azimuth [deg], from east towards north")
    p.add_argument("--n19", type=command.float_in(0.0, MAX_N19), required=True, metavar="X",
                   help=f"muon scale to simulate, 0 to {MAX_N19:g}")
    p.add_argument("--events", type=command.bounded_int(1, MAX_EVENTS), default=1, metavar="N", help="number of events (default 1)")
    p.add_argument("--seed", type=command.bounded_int(0, 2**64 - 1), default=0, metavar="S", help="seed of the random stream (default 0)")
    p.add_argument("--threshold", type=command.float_in(0.0), default=3.0, metavar="VEM", help="trigger threshold (default 3)")


def _add_threads(p):
    p.add_argument("--threads", type=command.bounded_int(1, MAX_THREADS), default=None, metavar="N", help="fit threads (default: one per processor)")


def _add_detector(p):
    p.add_argument("--saturation", type=command.float_in(0.0), default=None, metavar="VEM",
                   help="signal at which a station saturates (default: none)")
    p.add_argument("--dead-fraction", type=command.float_in(0.0, 0.999), default=0.0, metavar="F",
                   help="probability of a station to be dead (default 0)")


def _add_fix_core(p):
    p.add_argument("--fix-core", action="store_true",
                   help="fit N19 alone, the core held at the event's (a simulated event's true one)")


def _simulate(args, models):
    return simulate(*models, theta=args.theta * deg, phi=args.phi * deg, n19=args.n19, events=args.events,
                    seed=args.seed, threshold=args.threshold, saturation=args.saturation,
                    dead_fraction=args.dead_fraction)


@contextlib.contextmanager
def _output(path):
    if path in (None, "-"):
        yield sys.stdout
        return
    with command.atomic_file(path) as f:
        yield f


def _run_simulate(args):
    events = _simulate(args, _models(args))
    with _output(args.output) as out:
        write_events(out, events)


# A fit or closure on a terminal is fitted in about this many chunks, each
# of at least this many events per thread, so that a progress line can say
# how far it is; the fits are those of one call, event by event.
_PROGRESS_CHUNKS = 100
_EVENTS_PER_THREAD = 8


def _fit_events(events, models, args):
    """fit_events, with a progress line on standard error when that is a
    terminal (nothing otherwise)."""
    threads = args.threads or os.cpu_count() or 1
    size = max(-(-len(events) // _PROGRESS_CHUNKS), _EVENTS_PER_THREAD * threads)
    if not sys.stderr.isatty() or len(events) <= size:
        return fit_events(events, *models, threads=args.threads, fix_core=args.fix_core)
    chunks = [events[i:i + size] for i in range(0, len(events), size)]
    meter = _Progress(len(chunks), len(events), True, what="fits")
    fits = []
    try:
        for chunk in chunks:
            fits.extend(fit_events(chunk, *models, threads=args.threads, fix_core=args.fix_core))
            meter.done(len(chunk))
    finally:
        meter.finish()
    return fits


def _run_fit(args):
    # The events first: a bad file fails before a model takes its time to build.
    events = read_events(sys.stdin if args.events_file == "-" else args.events_file)
    models = _models(args)
    fits = _fit_events(events, models, args)
    with _output(args.output) as out:
        write_fits(out, fits)
    failed = sum(not f.converged for f in fits)
    if failed:
        print(f"orvane.reco fit: {failed} of {len(fits)} fits did not converge (converged: false)", file=sys.stderr)


def _run_closure(args):
    models = _models(args)
    events = _simulate(args, models)
    fits = _fit_events(events, models, args)
    summary = closure(events, fits)
    if args.plot:
        from ..plot import closure_figure

        if summary["converged"] == 0:
            raise ValueError(f"--plot: none of the {summary['events']} fits converged; there is nothing to draw")

        command.save_figure(closure_figure(summary, title=_title(args)), args.plot, dpi=args.dpi)
    arrays = ("ratios", "pulls", "core_residuals_m", "core_pulls")
    numbers = {k: v for k, v in summary.items() if k not in arrays}
    numbers.update(theta_deg=args.theta, phi_deg=args.phi, n19_true=args.n19, seed=args.seed,
                   saturation_vem=args.saturation, dead_fraction=args.dead_fraction,
                   fit="fixed core" if args.fix_core else "core and N19")
    if args.json:
        # Fewer than two converged fits leave the estimates NaN, which JSON writes as null.
        for key in ("bias", "pull_mean", "pull_width", "resolution", "coverage"):
            numbers[key] = [_finite_or_none(x) for x in numbers[key]]
        for key in ("core_bias_m", "core_resolution_m", "core_pull_mean", "core_pull_width"):
            numbers[key] = [[_finite_or_none(x) for x in axis] for axis in numbers[key]]
        print(json.dumps(numbers, allow_nan=False))
        return
    b, pm, pw, res = summary["bias"], summary["pull_mean"], summary["pull_width"], summary["resolution"]
    cov = summary["coverage"]
    print(f"{_title(args)}: {summary['converged']} of {summary['events']} fits converged")
    print(f"bias N19_fit/N19_true - 1  {b[0]:+.4f} +- {b[1]:.4f}")
    print(f"pull mean                  {pm[0]:+.4f} +- {pm[1]:.4f}")
    print(f"pull width                 {pw[0]:.4f} +- {pw[1]:.4f}")
    print(f"resolution                 {res[0]:.4f} +- {res[1]:.4f}")
    print(f"coverage of [lower, upper] {cov[0]:.4f} +- {cov[1]:.4f}")
    if args.fix_core:
        return
    for k, axis in enumerate("xy"):
        cb, cr = summary["core_bias_m"][k], summary["core_resolution_m"][k]
        cpm, cpw = summary["core_pull_mean"][k], summary["core_pull_width"][k]
        print(f"core {axis}: bias {cb[0]:+.1f} +- {cb[1]:.1f} m, resolution {cr[0]:.1f} +- {cr[1]:.1f} m, "
              f"pull mean {cpm[0]:+.3f} +- {cpm[1]:.3f}, pull width {cpw[0]:.3f} +- {cpw[1]:.3f}")


def _output_folders(args):
    """Every output's folder exists before the work starts."""
    for option, path in (("-o", args.output), ("--table", args.table), ("--plot", args.plot)):
        if path is None:
            continue
        folder = os.path.dirname(os.path.abspath(path))
        if not os.path.isdir(folder):
            raise ValueError(f"the output folder {os.path.dirname(path) or '.'} of {option} {path} does not exist")
        if os.path.isdir(path):
            raise ValueError(f"{option} {path} is a folder, not a file")


def _connect(address):
    """A client of the Dask scheduler at `address`, or a one-line error
    within a few seconds when there is none."""
    try:
        from distributed import Client
    except ImportError:
        raise ValueError("--scheduler needs Dask distributed (Debian: python3-distributed)") from None
    _probe(address)
    try:
        return Client(address, timeout=_SCHEDULER_TIMEOUT, set_as_default=False)
    except (OSError, ValueError, TypeError) as e:  # refused, unknown host, timed out, not an address
        raise ValueError(f"cannot reach the Dask scheduler at {address}: {command.describe(e)}") from None


# Seconds to wait for a scheduler before giving up.
_SCHEDULER_TIMEOUT = 10


def _probe(address):
    """Refuses an address that is malformed, names no host or where nothing
    listens, at once: the client would retry until its time-out, and a
    client left half-made by a malformed address hangs the interpreter's exit."""
    import socket

    from distributed.comm.addressing import parse_address, parse_host_port

    try:
        scheme, location = parse_address(address)
        if scheme not in ("tcp", "tls"):
            return
        host, port = parse_host_port(location)
        with socket.create_connection((host, port), timeout=_SCHEDULER_TIMEOUT):
            pass
    except (OSError, ValueError, TypeError) as e:
        raise ValueError(f"cannot reach the Dask scheduler at {address}: {command.describe(e)}") from None


def _run_study(args):
    from . import studies

    _output_folders(args)
    client = _connect(args.scheduler) if args.scheduler else None
    try:
        # What the models print while they build goes to standard error (the
        # package's library output), so that standard output carries only data.
        result = studies.study(args.truth, args.fit, args.muon_profile, args.em,
                               theta=[t * deg for t in args.theta], n19=args.n19, events=args.events,
                               seed=args.seed, phi=args.phi * deg, threshold=args.threshold,
                               saturation=args.saturation, dead_fraction=args.dead_fraction,
                               chunk_events=args.chunk_events, workers=args.workers, client=client)
    finally:
        if client is not None:
            client.close()
    # Everything made first, then each file written whole.
    figure = studies.bias_figure(result) if args.plot else None
    studies.write_json(args.output, result)
    if args.table:
        studies.write_table(args.table, result)
    if figure is not None:
        studies.save_figure(args.plot, figure, dpi=args.dpi)


def _title(args):
    return f"θ = {args.theta:g}°, φ = {args.phi:g}°, N19 = {args.n19:g}"


def main(argv=None):
    parser = command.Parser(prog=PROGRAM, description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True, parser_class=command.Parser)

    p = sub.add_parser("simulate", help="simulate inclined events (JSON Lines)")
    _add_models(p)
    _add_shower(p)
    _add_detector(p)
    p.add_argument("-o", "--output", metavar="FILE", help="events file (default: standard output)")
    p.set_defaults(run=_run_simulate)

    p = sub.add_parser("fit", help="fit the core and muon scale of each event (JSON Lines, input order)")
    _add_models(p)
    _add_fix_core(p)
    p.add_argument("events_file", metavar="EVENTS", help="events file (JSON Lines; - for standard input)")
    p.add_argument("-o", "--output", metavar="FILE", help="fits file (default: standard output)")
    _add_threads(p)
    p.set_defaults(run=_run_fit)

    p = sub.add_parser("closure", help="simulate, fit, and summarise how the fits recover the simulated N19")
    _add_models(p)
    _add_shower(p)
    _add_detector(p)
    _add_fix_core(p)
    _add_threads(p)
    p.add_argument("--plot", metavar="FILE", help="draw the ratio and pull distributions (.png, .pdf, .svg)")
    p.add_argument("--dpi", type=command.float_in(10, 2400), default=120, help="resolution of a PNG plot (default 120)")
    p.add_argument("--json", action="store_true", help="print the summary as one JSON object")
    p.set_defaults(run=_run_closure)

    p = sub.add_parser("study", help="the bias of each fit model against a truth, over a grid of zenith and N19",
                       description="Simulates --events events at every point (zenith, N19) with the truth "
                                   "and fits each with every --fit model; writes the cells as JSON (-o), "
                                   "TSV (--table) and a figure of the bias (--plot).")
    p.add_argument("--truth", required=True, metavar="tank:CFG|simulator:DATA_DIR",
                   help="what makes the signals: a tank response model or the tabulated tank simulator's tables")
    p.add_argument("--fit", required=True, action="append", metavar="CFG",
                   help="a tank response configuration to fit with (repeat for more)")
    p.add_argument("--muon-profile", required=True, metavar="CFG", help="muon profile configuration")
    p.add_argument("--em", metavar="CFG", help="EM component configuration (none: no EM signal)")
    p.add_argument("--theta", type=command.float_in(0.0, 90.0), nargs="+", required=True, metavar="DEG",
                   help="zeniths [deg]")
    p.add_argument("--n19", type=command.float_in(0.0, MAX_N19), nargs="+", required=True, metavar="X",
                   help=f"muon scales, above 0 and up to {MAX_N19:g}")
    p.add_argument("--events", type=command.bounded_int(1, MAX_EVENTS), required=True, metavar="N",
                   help="events per point")
    p.add_argument("--seed", type=command.bounded_int(0, 2**64 - 1), default=0, metavar="S",
                   help="seed of the study (default 0)")
    p.add_argument("--phi", type=_number, default=0.0, metavar="DEG", help="azimuth [deg] (default 0)")
    p.add_argument("--threshold", type=command.float_in(0.0), default=3.0, metavar="VEM",
                   help="trigger threshold (default 3)")
    p.add_argument("--saturation", type=command.float_in(0.0), metavar="VEM",
                   help="signal at which a station saturates (default: none)")
    p.add_argument("--dead-fraction", type=command.float_in(0.0, 1.0), default=0.0, metavar="F",
                   help="probability of each station to be dead (default 0)")
    p.add_argument("-o", "--output", required=True, metavar="FILE", help="the result (JSON)")
    p.add_argument("--table", metavar="FILE", help="the cells as a TSV table")
    p.add_argument("--plot", metavar="FILE", help="the bias against the zenith (.png, .pdf, .svg)")
    p.add_argument("--dpi", type=command.float_in(10, 2400), default=120,
                   help="resolution of a PNG plot (default 120)")
    p.add_argument("--workers", type=command.bounded_int(1, MAX_THREADS), metavar="N",
                   help="local worker processes (default: one per processor)")
    p.add_argument("--scheduler", metavar="ADDRESS",
                   help="run on the Dask cluster of this scheduler (tcp://host:port) instead of locally")
    p.add_argument("--chunk-events", type=command.bounded_int(1, MAX_EVENTS), default=CHUNK_EVENTS,
                   metavar="N",
                   help=f"events per chunk of work (default {CHUNK_EVENTS}; the result does not depend on it)")
    p.set_defaults(run=_run_study)

    args = parser.parse_args(argv)
    return command.run_main(f"orvane.reco {args.command}", lambda _: args.run(args), [], program=PROGRAM)


if __name__ == "__main__":
    sys.exit(main())
