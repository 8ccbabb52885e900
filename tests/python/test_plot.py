"""orvane.plot: the data behind each plot are the models' values, the labels
say what and in which unit, and the command line writes readable files."""

import math
import shlex
import subprocess
import sys
import xml.etree.ElementTree

import matplotlib

matplotlib.use("Agg")

import matplotlib.colors  # noqa: E402
import matplotlib.figure  # noqa: E402
import matplotlib.image  # noqa: E402
import numpy as np  # noqa: E402
import pytest  # noqa: E402

import orvane  # noqa: E402
import orvane.plot  # noqa: E402
import orvane.plot.__main__ as command_line  # noqa: E402
from orvane.units import GeV, deg  # noqa: E402

from conftest import EXAMPLES, SOURCE_DIR, orvane_json  # noqa: E402


def new_axes():
    return matplotlib.figure.Figure(layout="constrained").add_subplot()


@pytest.fixture(scope="module")
def simple():
    return orvane.TankResponse(EXAMPLES / "SimpleTankResponse.xml")


def test_tank_response_lines_are_the_models_values(simple):
    ax = orvane.plot.tank_response(simple, 70 * deg, 1000, muons=(1, 3), mean_muons=2.5, ax=new_axes())
    lines = ax.get_lines()
    assert [line.get_label() for line in lines] == ["n = 1 muon", "n = 3 muons", "Poisson fold, ⟨n⟩ = 2.5"]
    signal = lines[0].get_xdata()
    assert signal[0] == 0 and len(signal) > 100
    np.testing.assert_array_equal(lines[0].get_ydata(), simple.pdf(signal, 70 * deg, 1000, 1))
    np.testing.assert_array_equal(lines[1].get_ydata(), simple.pdf(signal, 70 * deg, 1000, 3))
    np.testing.assert_array_equal(lines[2].get_ydata(), simple.poisson_pdf(signal, 70 * deg, 1000, 2.5))
    # The grid reaches past the fold's tail: 4 spreads above its mean.
    mean, stdev = simple.poisson_mean_stdev(70 * deg, 1000, 2.5)
    assert signal[-1] >= mean + 4 * stdev
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("signal S [VEM]", "PDF [1/VEM]")
    assert ax.get_title() == "SimpleTankResponse: θ = 70°, r = 1000 m"
    assert [t.get_text() for t in ax.get_legend().get_texts()] == [line.get_label() for line in lines]

    ax = orvane.plot.tank_response(simple, 65 * deg, 800, muons=2, mean_muons=4, signal=[0, 1, 2, 5], cdf=True,
                                   ax=new_axes())
    cdf, fold = ax.get_lines()
    np.testing.assert_array_equal(cdf.get_ydata(), simple.cdf([0, 1, 2, 5], 65 * deg, 800, 2))
    np.testing.assert_array_equal(fold.get_ydata(), simple.poisson_cdf([0, 1, 2, 5], 65 * deg, 800, 4))
    assert ax.get_ylabel() == "P(signal < S)"


def test_em_ratio_lines_are_the_tools_grid():
    config = EXAMPLES / "EMComponent" / "EMComponentZor.xml"
    model = orvane.EMComponent(config)
    ax = orvane.plot.em_ratio(model, [62 * deg, 75 * deg], phi=20 * deg, ax=new_axes(), station=(300, 800),
                              distances=orvane._orvane._parse_grid("50:5000:50", "--grid"))
    assert ax.get_xscale() == "log" and ax.get_xlim() == (50, 5000)
    for line, theta in zip(ax.get_lines(), (62, 75)):
        expected = orvane_json("em-ratio", "--config", config, "--theta", theta, "--phi", 20, "--x", 300, "--y", 800,
                               "--grid", "50:5000:50")
        points = expected["points"]
        np.testing.assert_array_equal(line.get_xdata(), [p["r_perp_m"] for p in points])
        np.testing.assert_array_equal(line.get_ydata(), [p["ratio"] for p in points])
        # The stations' shower-plane azimuth differs between the zeniths: it is in the legend.
        assert line.get_label() == f"θ = {theta}°, ψ = {expected['psi_deg']:.4g}°"
    # Both ends of the distance range are labelled.
    assert [t for t in ax.get_xticks() if 50 <= t <= 5000] == [50, 100, 200, 500, 1000, 2000, 5000]
    assert ax.get_xlabel() == "distance from the shower axis in the shower plane, r [m]"
    assert ax.get_ylabel() == r"$S_\mathrm{em}\,/\,S_\mu$"
    with pytest.raises(ValueError, match="core"):
        orvane.plot.em_ratio(model, 70 * deg, station=(0, 0), ax=new_axes())


def test_muon_map_image_and_colour_scale():
    profile = orvane.MuonProfile(EXAMPLES / "OndrelMuonProfile.xml")
    ax = orvane.plot.muon_map(profile, 66 * deg, 30 * deg, 3e19, extent=3000, bins=31, ax=new_axes())
    (mesh,) = ax.collections
    centers = np.linspace(-3000, 3000, 31)
    x, y = np.meshgrid(centers, centers)
    expected = orvane.MuonProfile(EXAMPLES / "OndrelMuonProfile.xml").n_muon(x, y, 66 * deg, 30 * deg, 3e19)
    np.testing.assert_array_equal(mesh.get_array().reshape(31, 31), expected)
    assert isinstance(mesh.norm, matplotlib.colors.LogNorm)
    assert mesh.norm.vmax == expected.max() and mesh.norm.vmin >= expected.max() * 1e-4
    colour_bar = ax.figure.axes[1]
    assert colour_bar.get_ylabel() == "muons in the tank (expected number)"
    arrow, text = ax.texts
    tip = np.array(arrow.xy)
    assert math.atan2(tip[1], tip[0]) == pytest.approx(30 * deg, abs=1e-12)
    assert text.get_text() == "shower azimuth φ = 30°"
    assert (ax.get_xlabel(), ax.get_ylabel()) == ("x (east) [m]", "y (north) [m]")
    assert ax.get_title() == r"OndrelMuonProfile: θ = 66°, φ = 30°, E = $3\times10^{19}$ eV"


def test_pe_spectrum_counts_are_the_samples():
    data = EXAMPLES / "TabulatedTankSimulator"
    ax = orvane.plot.pe_spectrum(orvane.TankSimulator(data, seed=5), "electron", 0.2 * GeV, 40 * deg,
                                 samples=3000, ax=new_axes())
    again = orvane.TankSimulator(data, seed=5)
    samples = again.pe("electron", 0.2 * GeV, 40 * deg, size=3000)
    (steps,) = ax.patches
    counts, edges, _ = steps.get_data()
    np.testing.assert_array_equal(counts, np.histogram(samples, edges)[0])
    assert counts.sum() == 3000 and np.all(np.diff(edges) == edges[1] - edges[0])
    (mean,) = ax.get_lines()
    assert mean.get_xdata()[0] == again.mean_pe("electron", 0.2 * GeV, 40 * deg)
    assert ax.get_xlabel() == "photoelectrons" and ax.get_ylabel().startswith("samples per")


def test_histograms_of_a_file(tmp_path):
    path = tmp_path / "h.root"
    values = np.array([0.0, 3.0, 5.0, 2.0, 0.0, 0.0])
    grid = np.arange(12.0).reshape(4, 3) + 1
    orvane.root.write(path, {
        "signal": {"values": values, "edges": np.arange(7.0), "variances": values / 2,
                   "title": "one muon;S [VEM]"},
        "map": {"values": grid, "xedges": [0, 1, 2, 3, 4], "yedges": [0, 10, 20, 40], "title": "map;x' [m];y' [m]"},
    })
    with orvane.root.open(path) as f:
        ax = orvane.plot.histogram(f["signal"], errors=True, ax=new_axes())
        (steps,) = ax.patches
        counts, edges, _ = steps.get_data()
        np.testing.assert_array_equal(counts, values)
        np.testing.assert_array_equal(edges, np.arange(7.0))
        (bars,) = ax.containers
        np.testing.assert_allclose(bars.lines[2][0].get_segments()[1][:, 1], [3 - np.sqrt(1.5), 3 + np.sqrt(1.5)])
        assert (ax.get_xlabel(), ax.get_ylabel(), ax.get_title()) == ("S [VEM]", "content", "signal: one muon")
        assert ax.get_xlim() == (0, 5)  # the filled bins and one empty bin on either side

        ax = orvane.plot.histogram(f["map"], log=True, ax=new_axes())
        (mesh,) = ax.collections
        np.testing.assert_array_equal(mesh.get_array().reshape(3, 4), grid.T)
        assert isinstance(mesh.norm, matplotlib.colors.LogNorm)
        assert (ax.get_xlabel(), ax.get_ylabel()) == ("x' [m]", "y' [m]")


def test_arguments_a_plot_cannot_draw_are_refused(simple):
    zor = orvane.EMComponent(EXAMPLES / "EMComponent" / "EMComponentZor.xml")
    profile = orvane.MuonProfile(EXAMPLES / "ParametricMuonProfile.xml")
    cases = [
        # A fractional muon number was drawn as the whole number below it.
        (lambda: orvane.plot.tank_response(simple, 1.2, 1000, muons=(1.5,)), TypeError, "a muon number must be a whole"),
        (lambda: orvane.plot.tank_response(simple, 1.2, 1000, muons=(-1,)), ValueError, "at least 0"),
        (lambda: orvane.plot.tank_response(simple, [1.2, 1.3], 1000), ValueError, "theta must be one number"),
        (lambda: orvane.plot.tank_response(simple, 1.2, 1000, mean_muons=[1, 2]), ValueError, "mean_muons must be one"),
        (lambda: orvane.plot.tank_response(simple, 1.2, 1000, signal=[[1, 2]]), ValueError, "1-D array"),
        (lambda: orvane.plot.tank_response(simple, "1.2", 1000), TypeError, "theta must be a real number"),
        (lambda: orvane.plot.em_ratio(zor, 1.2, rmin=0), ValueError, "0 < rmin <= rmax"),
        (lambda: orvane.plot.em_ratio(zor, 1.2, rmin=100, rmax=10), ValueError, "0 < rmin <= rmax"),
        (lambda: orvane.plot.em_ratio(zor, 1.2, points=0), ValueError, "at least one point"),
        (lambda: orvane.plot.em_ratio(zor, []), ValueError, "at least one zenith"),
        (lambda: orvane.plot.muon_map(profile, 1.2, 0, 1e19, bins=1), ValueError, "bins must be at least 2"),
        (lambda: orvane.plot.muon_map(profile, 1.2, 0, 1e19, extent=-5), ValueError, "extent must be a positive"),
        (lambda: orvane.plot.muon_map(profile, 1.2, 0, 0.0), ValueError, "energy must be a positive"),
        (lambda: orvane.plot.histogram(np.ones(3)), TypeError, "an orvane.root histogram is needed"),
    ]
    for draw, error, message in cases:
        with pytest.raises(error, match=message):
            draw()
    labels = [line.get_label() for line in orvane.plot.tank_response(simple, 1.2, 1000, muons=np.arange(1.0, 3.0),
                                                                     ax=new_axes()).get_lines()]
    assert labels == ["n = 1 muon", "n = 2 muons"]


def test_a_log_colour_scale_of_an_empty_map_says_so(tmp_path):
    orvane.root.write(tmp_path / "z.root", {"empty": (np.zeros((2, 2)), [0, 1, 2], [0, 1, 2])})
    with orvane.root.open(tmp_path / "z.root") as f:
        with pytest.raises(ValueError, match="empty: a logarithmic colour scale needs a positive value"):
            orvane.plot.histogram(f["empty"], log=True, ax=new_axes())
        assert orvane.plot.histogram(f["empty"], ax=new_axes()).collections


def test_a_spectrum_keeps_every_sample(monkeypatch):
    # Far outside their grid the tables' extrapolation can give negative numbers.
    class Simulator:
        def pe(self, particle, energy, theta, size):
            return np.array([-7, -3, 0, 4, 4, 9])[:size]

        def mean_pe(self, particle, energy, theta):
            return 1.2

    ax = orvane.plot.pe_spectrum(Simulator(), "muon", GeV, 1.0, samples=6, ax=new_axes())
    counts, edges, _ = ax.patches[0].get_data()
    assert counts.sum() == 6 and edges[0] == -7.5


def test_the_closure_plot_is_in_orvane_plot_and_the_old_module_is_gone():
    summary = {"ratios": np.array([0.9, 1.0, 1.1]), "pulls": np.array([-1.0, 0.2, 0.5]), "bias": (0.0, 0.1),
               "pull_mean": (-0.1, 0.5), "pull_width": (0.8, 0.3), "converged": 3, "events": 3}
    figure = orvane.plot.closure_figure(summary, title="test")
    ratio_ax, pull_ax = figure.axes
    assert ratio_ax.get_xlabel() == "N19 fitted / N19 simulated"
    np.testing.assert_array_equal(ratio_ax.patches[0].get_path().vertices[:, 0].min(), 0.5)
    import importlib

    with pytest.raises(ModuleNotFoundError, match="orvane.reco.plot"):
        importlib.import_module("orvane.reco.plot")


COMMANDS = {
    "tank-response": ["--config", EXAMPLES / "SimpleTankResponse.xml", "--theta", 70, "--r", 1000, "--muons", 1, 2,
                      "--mean-muons", 2.5],
    "em-ratio": ["--config", EXAMPLES / "EMComponent" / "EMComponents.xml", "--model", "SimpleEMComponent",
                 "--theta", 65, 75],
    "muon-map": ["--config", EXAMPLES / "ParametricMuonProfile.xml", "--theta", 70, "--phi", 30, "--energy", 1e19,
                 "--bins", 21],
    "pe": ["--data", EXAMPLES / "TabulatedTankSimulator", "--particle", "gamma", "--energy", 0.5, "--theta", 30,
           "--samples", 500],
    "root": [EXAMPLES / "skelmar-single-muon.root", "p70_1", "--errors"],
}


def run_plot(*arguments):
    return subprocess.run([sys.executable, "-m", "orvane.plot", *map(str, arguments)], capture_output=True,
                          text=True, check=False)


@pytest.mark.parametrize("name", sorted(COMMANDS))
def test_each_command_writes_png_pdf_and_svg(tmp_path, name):
    for suffix in (".png", ".pdf", ".svg"):
        output = tmp_path / f"{name}{suffix}"
        assert command_line.main([name, *map(str, COMMANDS[name]), "-o", str(output), "--dpi", "60"]) == 0
        if suffix == ".png":
            image = matplotlib.image.imread(output)
            assert image.shape[0] > 100 and image.shape[1] > 100
        elif suffix == ".pdf":
            content = output.read_bytes()
            assert content.startswith(b"%PDF-") and content.rstrip().endswith(b"%%EOF")
        else:
            assert xml.etree.ElementTree.parse(output).getroot().tag.endswith("svg")


@pytest.mark.parametrize("arguments,status,message", [
    (["tank-response", "--theta", "70", "--r", "1000", "-o", "x.png"], 2, "--config"),
    (["tank-response", "--config", "absent.xml", "--theta", "70", "--r", "1000", "-o", "x.png"], 1,
     "No such file or directory"),
    (["tank-response", "--config", "unknown.xml", "--theta", "70", "--r", "1000", "-o", "x.png"], 1,
     "unknown TankResponse class: Foo"),
    (["root", str(EXAMPLES / "skelmar-single-muon.root"), "absent", "-o", "x.png"], 1, "no key 'absent'"),
    (["root", str(SOURCE_DIR / "tests" / "data" / "rootfiles" / "uproot-hepdata-example.root"), "hprof", "-o",
      "x.png"], 1, "is of class TProfile, not a histogram"),
    (["root", str(EXAMPLES), "p60_1", "-o", "x.png"], 1, "Is a directory"),
    (["pe", "--data", str(EXAMPLES / "TabulatedTankSimulator"), "--particle", "muon", "--energy", "1", "--theta",
      "0", "-o", "x.gif"], 2, "must end in .png, .pdf, .svg"),
    (["muon-map", "--config", str(EXAMPLES / "ParametricMuonProfile.xml"), "--theta", "70", "--phi", "0",
      "--energy", "-1", "-o", "x.png"], 2, "--energy must be a positive"),
    (["nonsense", "-o", "x.png"], 2, "invalid choice"),
])
def test_mistakes_are_one_line_and_a_non_zero_exit(tmp_path, arguments, status, message):
    (tmp_path / "unknown.xml").write_text("<Foo/>")
    completed = run_plot(*arguments)
    assert completed.returncode == status
    assert completed.stderr.count("\n") == 1 and completed.stderr.startswith("orvane.plot: ")
    assert message in completed.stderr
    assert not (tmp_path / "x.png").exists()


def figure_commands():
    """The command lines that made docs/*.png, from scripts/make-figures.sh."""
    script = (SOURCE_DIR / "scripts" / "make-figures.sh").read_text()
    return [line for line in script.splitlines() if line.startswith("python3 -m orvane.plot ")]


def test_the_commands_take_the_tools_grids(tmp_path):
    # --table and --grid read FROM:TO:STEP and FROM:TO:xFACTOR as the orvane tool does.
    config = EXAMPLES / "EMComponent" / "EMComponentZor.xml"
    figure, _ = command_line.make_figure(["em-ratio", "--config", str(config), "--theta", "66", "--x", "300",
                                          "--y", "800", "--grid", "50:6000:x1.4", "-o", str(tmp_path / "e.png")])
    (line,) = figure.axes[0].get_lines()
    points = orvane_json("em-ratio", "--config", config, "--theta", 66, "--phi", 0, "--x", 300, "--y", 800,
                         "--grid", "50:6000:x1.4")["points"]
    np.testing.assert_array_equal(line.get_xdata(), [p["r_perp_m"] for p in points])
    np.testing.assert_array_equal(line.get_ydata(), [p["ratio"] for p in points])
    tank = EXAMPLES / "SimpleTankResponse.xml"
    figure, _ = command_line.make_figure(["tank-response", "--config", str(tank), "--theta", "70", "--r", "1000",
                                          "--muons", "2", "--table", "0.1:10:x2", "-o", str(tmp_path / "t.png")])
    curve = orvane_json("tank-response", "--config", tank, "--theta", 70, "--r", 1000, "--muons", 2,
                        "--table", "0.1:10:x2")["curves"][0]["points"]
    (line,) = figure.axes[0].get_lines()
    np.testing.assert_array_equal(line.get_xdata(), [p["signal_vem"] for p in curve])
    np.testing.assert_array_equal(line.get_ydata(), [p["pdf_per_vem"] for p in curve])
    assert command_line.main(["tank-response", "--config", str(tank), "--theta", "70", "--r", "1000",
                              "--table", "1:2", "-o", str(tmp_path / "x.png")]) == 1


def test_the_readme_shows_the_figures_and_their_commands():
    readme = (SOURCE_DIR / "README.md").read_text()
    commands = figure_commands()
    assert len(commands) == 3
    for line in commands:
        words = shlex.split(line)
        output = words[words.index("-o") + 1]
        assert (SOURCE_DIR / output).is_file(), output
        assert f"]({output})" in readme, output
        # The README gives the command without the resolution.
        assert " ".join(words[:words.index("--dpi")]) in readme


@pytest.mark.parametrize("line", figure_commands(), ids=lambda line: shlex.split(line)[3])
def test_the_docs_figures_show_the_models_values(tmp_path, monkeypatch, line):
    monkeypatch.chdir(SOURCE_DIR)  # the commands name the examples from the repository top
    words = shlex.split(line)[3:]
    words[words.index("-o") + 1] = str(tmp_path / "figure.png")
    figure, options = command_line.make_figure(words)
    ax = figure.axes[0]
    if options.command == "tank-response":
        model = orvane.TankResponse(options.config)
        *lines, fold = ax.get_lines()
        for line2d, n in zip(lines, options.muons):
            np.testing.assert_array_equal(line2d.get_ydata(),
                                          model.pdf(line2d.get_xdata(), options.theta * deg, options.r, n))
        np.testing.assert_array_equal(
            fold.get_ydata(), model.poisson_pdf(fold.get_xdata(), options.theta * deg, options.r, options.mean_muons))
    elif options.command == "muon-map":
        profile = orvane.MuonProfile(options.config)
        centers = np.linspace(-options.extent, options.extent, options.bins)
        x, y = np.meshgrid(centers, centers)
        np.testing.assert_array_equal(ax.collections[0].get_array().reshape(options.bins, options.bins),
                                      profile.n_muon(x, y, options.theta * deg, options.phi * deg, options.energy))
    else:
        model = orvane.EMComponent(options.config)
        for line2d, theta in zip(ax.get_lines(), options.theta):
            if len(options.grid) == 1:
                expected = orvane_json("em-ratio", "--config", options.config, "--theta", theta, "--phi",
                                       options.phi, "--x", options.x, "--y", options.y, "--grid",
                                       options.grid[0])["points"]
                np.testing.assert_array_equal(line2d.get_ydata(), [p["ratio"] for p in expected])
            else:  # RMIN RMAX N, which only the plot command takes
                rmin, rmax, count = (float(word) for word in options.grid)
                distances = orvane.geometry.log_spaced_distances(rmin, rmax, int(count))
                xs, ys = model.stations_on_ray(options.x, options.y, theta * deg, options.phi * deg, distances)
                np.testing.assert_array_equal(line2d.get_ydata(),
                                              model.signal_ratio(xs, ys, theta * deg, options.phi * deg))
        assert len(ax.get_lines()) == len(options.theta) and model.name == "EMComponentZor"
    figure.savefig(tmp_path / "figure.png")
    assert matplotlib.image.imread(tmp_path / "figure.png").shape[2] in (3, 4)
