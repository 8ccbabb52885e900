"""python3 -m orvane.reco simulate|fit|closure: inclined events, their
muon-scale fits and the closure of the two. Data go to standard output (or
-o FILE), messages and errors to standard error; an error is one line and
exit status 1 (2 for a mistake in the command line)."""

import contextlib
import json
import sys

from .. import EMComponent, MuonProfile, TankResponse
from .. import _command as command
from ..units import deg
from . import MAX_THREADS, _finite_or_none, closure, fit_events, read_events, simulate, write_events, write_fits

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


def _simulate(args, models):
    return simulate(*models, theta=args.theta * deg, phi=args.phi * deg, n19=args.n19, events=args.events,
                    seed=args.seed, threshold=args.threshold)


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


def _run_fit(args):
    # The events first: a bad file fails before a model takes its time to build.
    events = read_events(sys.stdin if args.events_file == "-" else args.events_file)
    models = _models(args)
    fits = fit_events(events, *models, threads=args.threads)
    with _output(args.output) as out:
        write_fits(out, fits)
    failed = sum(not f.converged for f in fits)
    if failed:
        print(f"orvane.reco fit: {failed} of {len(fits)} fits did not converge (converged: false)", file=sys.stderr)


def _run_closure(args):
    models = _models(args)
    events = _simulate(args, models)
    fits = fit_events(events, *models, threads=args.threads)
    summary = closure(events, fits)
    if args.plot:
        from ..plot import closure_figure

        if summary["converged"] == 0:
            raise ValueError(f"--plot: none of the {summary['events']} fits converged; there is nothing to draw")

        command.save_figure(closure_figure(summary, title=_title(args)), args.plot, dpi=args.dpi)
    numbers = {k: v for k, v in summary.items() if k not in ("ratios", "pulls")}
    numbers.update(theta_deg=args.theta, phi_deg=args.phi, n19_true=args.n19, seed=args.seed)
    if args.json:
        # Fewer than two converged fits leave the estimates NaN, which JSON writes as null.
        for key in ("bias", "pull_mean", "pull_width", "resolution"):
            numbers[key] = [_finite_or_none(x) for x in numbers[key]]
        print(json.dumps(numbers, allow_nan=False))
        return
    b, pm, pw, res = summary["bias"], summary["pull_mean"], summary["pull_width"], summary["resolution"]
    print(f"{_title(args)}: {summary['converged']} of {summary['events']} fits converged")
    print(f"bias N19_fit/N19_true - 1  {b[0]:+.4f} +- {b[1]:.4f}")
    print(f"pull mean                  {pm[0]:+.4f} +- {pm[1]:.4f}")
    print(f"pull width                 {pw[0]:.4f} +- {pw[1]:.4f}")
    print(f"resolution                 {res[0]:.4f} +- {res[1]:.4f}")


def _title(args):
    return f"θ = {args.theta:g}°, φ = {args.phi:g}°, N19 = {args.n19:g}"


def main(argv=None):
    parser = command.Parser(prog=PROGRAM, description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True, parser_class=command.Parser)

    p = sub.add_parser("simulate", help="simulate inclined events (JSON Lines)")
    _add_models(p)
    _add_shower(p)
    p.add_argument("-o", "--output", metavar="FILE", help="events file (default: standard output)")
    p.set_defaults(run=_run_simulate)

    p = sub.add_parser("fit", help="fit the muon scale of each event (JSON Lines, input order)")
    _add_models(p)
    p.add_argument("events_file", metavar="EVENTS", help="events file (JSON Lines; - for standard input)")
    p.add_argument("-o", "--output", metavar="FILE", help="fits file (default: standard output)")
    _add_threads(p)
    p.set_defaults(run=_run_fit)

    p = sub.add_parser("closure", help="simulate, fit, and summarise how the fits recover the simulated N19")
    _add_models(p)
    _add_shower(p)
    _add_threads(p)
    p.add_argument("--plot", metavar="FILE", help="draw the ratio and pull distributions (.png, .pdf, .svg)")
    p.add_argument("--dpi", type=command.float_in(10, 2400), default=120, help="resolution of a PNG plot (default 120)")
    p.add_argument("--json", action="store_true", help="print the summary as one JSON object")
    p.set_defaults(run=_run_closure)

    args = parser.parse_args(argv)
    return command.run_main(f"orvane.reco {args.command}", lambda _: args.run(args), [], program=PROGRAM)


if __name__ == "__main__":
    sys.exit(main())
