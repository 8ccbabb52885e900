"""Every file the package's commands write is whole or absent: a kill at
any moment, or a failed write, leaves the old file or the whole new one and
no temporary beside it (the next writer removes what a killed one left)."""

import json
import os
import resource
import signal
import subprocess
import sys
import textwrap
import time

import pytest

from orvane import _command

from conftest import EXAMPLES

MODELS = ["--tank-response", EXAMPLES / "SimpleTankResponse.xml",
          "--muon-profile", EXAMPLES / "ParametricMuonProfile.xml"]


def python(*arguments, **options):
    return subprocess.Popen([sys.executable, *map(str, arguments)], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, **options)


def entries(folder):
    return sorted(os.listdir(folder))


# In-process kills: the writer dies after its k-th write call, before the
# rename, or after it, for every k.
KILLING_WRITER = textwrap.dedent("""
    import os, signal, sys
    from orvane import _command
    import orvane.reco as reco

    kill_at, path, events_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    calls = 0

    def moment():
        global calls
        calls += 1
        if calls == kill_at:
            os.kill(os.getpid(), signal.SIGKILL)

    real_replace, real_fsync = os.replace, os.fsync
    os.fsync = lambda fd: (moment(), real_fsync(fd), moment())[1]
    os.replace = lambda a, b: (moment(), real_replace(a, b), moment())[1]
    events = reco.read_events(events_file)

    def counted():
        for e in events:
            moment()
            yield e
    reco.write_events(path, counted())
    print(calls)
""")


@pytest.fixture(scope="module")
def events_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("events") / "events.jsonl"
    subprocess.run([sys.executable, "-m", "orvane.reco", "simulate", *map(str, MODELS), "--theta", "70", "--phi",
                    "0", "--n19", "1", "--events", "40", "--seed", "3", "-o", str(path)], check=True)
    return path


def test_write_events_killed_at_every_moment_leaves_the_old_or_the_new_file(tmp_path, events_file):
    script = tmp_path / "writer.py"
    script.write_text(KILLING_WRITER)
    folder = tmp_path / "out"
    folder.mkdir()
    path = folder / "events.jsonl"
    new = events_file.read_text()
    moments = int(subprocess.run([sys.executable, str(script), "0", str(tmp_path / "count.jsonl"),
                                  str(events_file)], capture_output=True, text=True, check=True).stdout)
    # Each event, and both sides of the file's sync, the rename and the folder's sync.
    assert moments == 40 + 6
    outcomes = set()
    for kill_at in range(1, moments + 1):
        path.write_text("the old file\n")
        writer = python(script, kill_at, path, events_file)
        writer.wait()
        assert writer.returncode == -signal.SIGKILL
        content = path.read_text()
        assert content in ("the old file\n", new), f"killed at moment {kill_at}: {len(content)} bytes"
        outcomes.add(content == new)
        # Each writer removed what the killed one before it left.
        assert len(entries(folder)) <= 2
    # Both outcomes happen: the kills fall before and after the rename.
    assert outcomes == {False, True}
    writer = python(script, 3, path, events_file)
    writer.wait()
    assert len(entries(folder)) == 2
    _command.write_text(path, "again\n")
    assert entries(folder) == ["events.jsonl"] and path.read_text() == "again\n"


COMMANDS = {
    "reco simulate": lambda out: ["-m", "orvane.reco", "simulate", *MODELS, "--theta", "70", "--phi", "0", "--n19",
                                  "1", "--events", "300", "-o", out],
    "plot tank-response": lambda out: ["-m", "orvane.plot", "tank-response", "--config",
                                       EXAMPLES / "SimpleTankResponse.xml", "--theta", "70", "--r", "1000",
                                       "--mean-muons", "3", "-o", out],
}


@pytest.mark.parametrize("name", sorted(COMMANDS))
def test_commands_killed_at_many_moments_leave_the_old_or_the_new_file(tmp_path, name):
    suffix = ".png" if "plot" in name else ".jsonl"
    reference = tmp_path / f"reference{suffix}"
    started = time.monotonic()
    whole = python(*COMMANDS[name](reference))
    assert whole.wait() == 0, whole.stderr.read()
    duration = time.monotonic() - started
    new = reference.read_bytes()
    folder = tmp_path / "out"
    folder.mkdir()
    path = folder / f"file{suffix}"
    kills = 16
    for k in range(kills):
        path.write_bytes(b"the old file")
        writer = python(*COMMANDS[name](path))
        # From the start to a little past the whole run's time: the last
        # kills find the command done.
        time.sleep(duration * 1.2 * k / (kills - 1))
        writer.send_signal(signal.SIGKILL)
        writer.wait()
        content = path.read_bytes()
        assert content in (b"the old file", new), f"{name} killed after {k}/{kills}: {len(content)} bytes"


def test_a_failed_write_keeps_the_old_figure_and_events(tmp_path):
    figure, events = tmp_path / "keep.png", tmp_path / "keep.jsonl"
    figure.write_bytes(b"the old figure")
    events.write_bytes(b"the old events\n")

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    for path, arguments in ((figure, COMMANDS["plot tank-response"](figure)),
                            (events, COMMANDS["reco simulate"](events))):
        completed = subprocess.run([sys.executable, *map(str, arguments)], capture_output=True, text=True,
                                   preexec_fn=limited, check=False)
        assert completed.returncode == 1 and completed.stdout == ""
        assert completed.stderr.count("\n") == 1 and "File too large" in completed.stderr, completed.stderr
    assert figure.read_bytes() == b"the old figure" and events.read_bytes() == b"the old events\n"
    assert entries(tmp_path) == ["keep.jsonl", "keep.png"]


def test_links_devices_and_modes_are_kept(tmp_path):
    target = tmp_path / "target.jsonl"
    target.write_text("old\n")
    target.chmod(0o640)
    link = tmp_path / "link.jsonl"
    link.symlink_to(target.name)
    _command.write_text(link, "new\n")
    assert link.is_symlink() and target.read_text() == "new\n"
    assert target.stat().st_mode & 0o777 == 0o640
    _command.write_text(os.devnull, "nothing\n")
    assert os.path.exists(os.devnull) and not os.path.isfile(os.devnull)
    with pytest.raises(IsADirectoryError):
        _command.write_text(tmp_path, "x")
    with pytest.raises(ZeroDivisionError):
        with _command.atomic_file(tmp_path / "never.txt") as f:
            f.write("half")
            1 / 0
    assert entries(tmp_path) == ["link.jsonl", "target.jsonl"]


def test_the_events_file_of_the_command_is_what_write_events_writes(tmp_path, events_file):
    import orvane.reco as reco

    copy = tmp_path / "copy.jsonl"
    reco.write_events(copy, reco.read_events(events_file))
    assert copy.read_text() == events_file.read_text()
    assert all(json.loads(line) for line in copy.read_text().splitlines())
