"""python3 -m orvane.reco and python3 -m orvane.plot keep their promise for
every input: a failure is one line on standard error, exit status 1 (2 for
a mistake in the command line), nothing on standard output, no file."""

import subprocess
import sys

import pytest

from conftest import EXAMPLES

MODELS = ["--tank-response", EXAMPLES / "SimpleTankResponse.xml",
          "--muon-profile", EXAMPLES / "ParametricMuonProfile.xml"]
SHOWER = ["--theta", "70", "--phi", "0", "--n19", "1"]
EM = ["em-ratio", "--config", EXAMPLES / "EMComponent" / "EMComponentZor.xml", "--theta", "60", "-o", "x.png"]
MAP = ["muon-map", "--config", EXAMPLES / "ParametricMuonProfile.xml", "--theta", "70", "--phi", "0",
       "--energy", "1e19", "-o", "x.png"]

CASES = [
    # (command, arguments, standard input, exit status, words of the message)
    ("reco", ["fit", *MODELS, "-"], '{"theta_rad": 1' + "0" * 400 + ', "phi_rad": 0, "core_m": [0, 0], '
     '"threshold_vem": 3, "stations": []}\n', 1, "theta_rad"),
    ("reco", ["fit", *MODELS, "-"], "\xff\xfe not text\n", 1, ""),
    ("reco", ["fit", *MODELS, "-"], "[1, 2]\n", 1, "JSON object"),
    ("reco", ["fit", *MODELS, "-", "--threads", "4294967296"], "", 2, "--threads"),
    ("reco", ["simulate", *MODELS, *SHOWER, "--events", "1e15"], None, 2, "--events"),
    ("reco", ["simulate", *MODELS, "--theta", "70", "--phi", "0", "--n19", "1e8"], None, 2, "--n19"),
    ("reco", ["simulate", *MODELS, "--theta", "nan", "--phi", "0", "--n19", "1"], None, 2, "--theta"),
    ("reco", ["simulate", *MODELS, *SHOWER, "--seed", "-1"], None, 2, "--seed"),
    ("reco", ["simulate", *MODELS, *SHOWER, "-o", "missing/events.jsonl"], None, 1, "No such file"),
    ("reco", ["closure", *MODELS, *SHOWER, "--events", "0", "--plot", "x.png"], None, 2, "--events"),
    ("reco", ["closure", *MODELS, "--theta", "87", "--phi", "0", "--n19", "0.001", "--plot", "x.png"], None, 1,
     "nothing to draw"),
    ("reco", ["closure", *MODELS, *SHOWER, "--plot", "x.png", "--dpi", "1e9"], None, 2, "--dpi"),
    ("plot", [*EM, "--grid", "100", "4000", "inf"], None, 2, "--grid"),
    ("plot", [*EM, "--grid", "100", "4000", "1e9"], None, 2, "--grid"),
    ("plot", [*EM, "--grid", "100", "4000"], None, 2, "--grid"),
    ("plot", [*MAP, "--bins", "1e6"], None, 2, "--bins"),
    ("plot", [*MAP, "--extent", "inf"], None, 2, "--extent"),
    ("plot", ["tank-response", "--config", EXAMPLES / "SimpleTankResponse.xml", "--theta", "70", "--r", "1000",
              "--mean-muons", "1e30", "-o", "x.png"], None, 2, "--mean-muons"),
    ("plot", ["pe", "--data", EXAMPLES / "TabulatedTankSimulator", "--particle", "electron", "--energy", "1e18",
              "--theta", "30", "-o", "x.png"], None, 1, "cannot be sampled"),
    ("plot", ["root", EXAMPLES / "skelmar-single-muon.root", "p60_1", "-o", "missing/x.png"], None, 1,
     "No such file"),
]


@pytest.mark.parametrize("command,arguments,stdin,status,words", CASES,
                         ids=[f"{c[0]}-{i}" for i, c in enumerate(CASES)])
def test_every_failure_is_one_line(tmp_path, command, arguments, stdin, status, words):
    completed = subprocess.run([sys.executable, "-m", f"orvane.{command}", *map(str, arguments)],
                               input=stdin, capture_output=True, text=True, check=False, cwd=tmp_path)
    messages = [line for line in completed.stderr.splitlines()
                if not line.startswith(("INFO ", " ", "Reading "))]
    assert completed.returncode == status, completed.stderr[-2000:]
    assert completed.stdout == ""
    assert len(messages) == 1 and "Traceback" not in completed.stderr, completed.stderr[-2000:]
    assert messages[0].startswith(f"orvane.{command}" if command == "plot" else "python3 -m orvane.reco"
                                  if status == 2 else "orvane.reco")
    assert words in messages[0]
    assert not (tmp_path / "x.png").exists()
