"""What the package's commands (python3 -m orvane.plot, python3 -m
orvane.reco, ...) share: files written whole or not at all, argument types
that refuse what the library would narrow or turn into NaN, and a main that
ends every failure in one line on standard error.

A file is written into a temporary file beside it (".NAME.tmp-PID-XXXXXX",
the names the orvane tool uses, so that either removes what a killed writer
of the other left), flushed to the disk and renamed over the old one only
when it is complete: a reader finds the old file or the new one, never a
part of either. A symbolic link keeps pointing at the file it names, which
is replaced; a device or a pipe (/dev/null, /dev/stdout) is written to as
it is.
"""

from __future__ import annotations

import argparse
import contextlib
import errno
import math
import os
import secrets
import stat
import sys
from typing import Callable, Iterator, Optional, Sequence

__all__ = [
    "Parser",
    "UsageError",
    "describe",
    "float_in",
    "atomic_file",
    "bounded_int",
    "finite_float",
    "run_main",
    "save_figure",
    "write_text",
]

_TEMPORARY = ".tmp-"


class UsageError(Exception):
    """A mistake in the command line: one line and exit status 2."""


# --- files written whole -----------------------------------------------------

def _owner(entry: str, prefix: str) -> int:
    """The pid in "<prefix><pid>-..." if `entry` is such a name, else 0."""
    if not entry.startswith(prefix):
        return 0
    pid, dash, _ = entry[len(prefix):].partition("-")
    return int(pid) if dash and pid.isdigit() and len(pid) < 12 else 0


def _gone(pid: int) -> bool:
    if pid <= 0 or pid == os.getpid():
        return False
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return True
    except OSError:
        return False
    return False


def _remove_stale_temporaries(folder: str, name: str) -> None:
    prefix = "." + name + _TEMPORARY
    try:
        entries = os.listdir(folder)
    except OSError:
        return
    for entry in entries:
        if _gone(_owner(entry, prefix)):
            with contextlib.suppress(OSError):
                os.unlink(os.path.join(folder, entry))


def _sync_folder(folder: str) -> None:
    descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(descriptor)
    except OSError as e:
        # Some file systems cannot sync a folder; their renames are then as
        # durable as they get.
        if e.errno not in (errno.EINVAL, errno.EROFS):
            raise
    finally:
        os.close(descriptor)


@contextlib.contextmanager
def atomic_file(path, binary: bool = False) -> Iterator:
    """A file object to write `path` through: the file appears (or replaces
    the old one) when the block ends without an exception, and is left as
    it was when it raises or the process dies on the way."""
    path = os.fspath(path)
    if os.path.islink(path):
        path = os.path.realpath(path)
    folder, name = os.path.split(path)
    folder = folder or "."
    if not name:
        raise IsADirectoryError(errno.EISDIR, "cannot write a folder", path)
    try:
        old = os.stat(path)
    except FileNotFoundError:
        old = None
    if old is not None and stat.S_ISDIR(old.st_mode):
        raise IsADirectoryError(errno.EISDIR, "cannot write a folder", path)
    mode = "wb" if binary else "w"
    encoding = None if binary else "utf-8"
    if old is not None and not stat.S_ISREG(old.st_mode):
        # A device or a FIFO has no old contents to keep, and a file renamed
        # over it would put a plain file in its place.
        with open(path, mode, encoding=encoding) as f:
            yield f
        return
    _remove_stale_temporaries(folder, name)
    for attempt in range(100):
        temporary = os.path.join(folder, f".{name}{_TEMPORARY}{os.getpid()}-{secrets.token_hex(3)}")
        try:
            # 0666 before the umask, as for any new file.
            descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
            break
        except FileExistsError:
            continue
    else:
        raise FileExistsError(errno.EEXIST, "cannot create a temporary file beside", path)
    try:
        if old is not None:
            os.fchmod(descriptor, stat.S_IMODE(old.st_mode))
        with open(descriptor, mode, encoding=encoding, closefd=True) as f:
            yield f
            f.flush()
            os.fsync(f.fileno())
        os.replace(temporary, path)
    except BaseException:
        with contextlib.suppress(OSError):
            os.unlink(temporary)
        raise
    _sync_folder(folder)


def write_text(path, text: str) -> None:
    """Writes `text` (UTF-8) to `path` whole or not at all."""
    with atomic_file(path) as f:
        f.write(text)


def save_figure(figure, path, **options) -> None:
    """figure.savefig to `path` whole or not at all, in the format its
    suffix names (.png, .pdf, .svg, ...) unless `format` is given."""
    path = os.fspath(path)
    if "format" not in options:
        suffix = os.path.splitext(path)[1].lstrip(".").lower()
        options["format"] = suffix or None
    with atomic_file(path, binary=True) as f:
        figure.savefig(f, **options)


# --- argument types ----------------------------------------------------------

def finite_float(text: str, low: Optional[float] = None, high: Optional[float] = None,
                 what: str = "a finite number") -> float:
    """`text` as a finite float in [low, high]; argparse.ArgumentTypeError
    (a usage mistake) otherwise."""
    try:
        value = float(text)
    except (TypeError, ValueError):
        raise argparse.ArgumentTypeError(f"{text!r} is not a number") from None
    if not math.isfinite(value):
        raise argparse.ArgumentTypeError(f"{text!r} is not {what}")
    if (low is not None and value < low) or (high is not None and value > high):
        raise argparse.ArgumentTypeError(f"{text} is outside [{_g(low, '-inf')}, {_g(high, 'inf')}]")
    return value


def float_in(low: Optional[float] = None, high: Optional[float] = None) -> Callable[[str], float]:
    """An argparse type: a finite float in [low, high] (None: unbounded)."""
    def parse(text: str) -> float:
        return finite_float(text, low, high)

    parse.__name__ = "number"
    return parse


def bounded_int(low: int, high: int) -> Callable[[str], int]:
    """An argparse type: a whole number in [low, high], written as an
    integer (also 1e6 when that is whole, as the orvane tool takes it)."""
    def parse(text: str) -> int:
        try:
            value = int(text, 10)
        except ValueError:
            try:
                number = float(text)
            except ValueError:
                raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None
            if not math.isfinite(number) or not number.is_integer():
                raise argparse.ArgumentTypeError(f"{text!r} is not a whole number") from None
            value = int(number)
        if not low <= value <= high:
            raise argparse.ArgumentTypeError(f"{text} is outside [{low}, {high}]")
        return value

    parse.__name__ = "whole number"
    return parse


def _g(x: Optional[float], unbounded: str) -> str:
    return unbounded if x is None else f"{x:g}"


# --- one line per failure ----------------------------------------------------

class Parser(argparse.ArgumentParser):
    """A mistake in the command line is one line and exit status 2, as the
    orvane tool prints it: "PREFIX: message (see PROG --help)", PREFIX the
    parser's prog unless `prefix` is given."""

    def __init__(self, *args, prefix: Optional[str] = None, **kwargs):
        super().__init__(*args, **kwargs)
        self.prefix = prefix

    def error(self, message):
        sys.stderr.write(f"{self.prefix or self.prog}: {_one_line(message)} (see {self.prog} --help)\n")
        sys.exit(2)


def _one_line(message: str, limit: int = 400) -> str:
    line = " ".join(str(message).split())
    return line if len(line) <= limit else line[: limit - 3] + "..."


def describe(error: BaseException) -> str:
    """One line that says what went wrong, without a traceback."""
    if isinstance(error, KeyError) and error.args:
        message = str(error.args[0])
    elif isinstance(error, OSError) and error.strerror:
        name = error.filename
        message = error.strerror if name is None else f"{os.fsdecode(name)}: {error.strerror}"
    elif isinstance(error, MemoryError):
        message = "out of memory"
    elif isinstance(error, RecursionError):
        message = "input nested too deeply"
    else:
        message = str(error)
        # The first line of a long message (pybind11's lists of signatures).
        message = message.strip().split("\n", 1)[0] if message.strip() else ""
    return _one_line(message or type(error).__name__)


def run_main(prefix: str, body: Callable[[Sequence[str]], Optional[int]], argv=None,
             program: Optional[str] = None) -> int:
    """Runs body(arguments) and returns its exit status (0 for None), each
    message starting "PREFIX: ": a UsageError is one line (pointing at
    `program` --help) and 2, any other exception one line and 1, an
    interrupt 130. argparse's own exit (2 for a mistake, 0 for --help)
    passes through."""
    arguments = sys.argv[1:] if argv is None else list(argv)
    try:
        status = body(arguments)
        sys.stdout.flush()
        return 0 if status is None else status
    except SystemExit as e:
        return e.code if isinstance(e.code, int) else (0 if e.code is None else 1)
    except KeyboardInterrupt:
        sys.stderr.write(f"{prefix}: interrupted\n")
        return 130
    except UsageError as e:
        sys.stderr.write(f"{prefix}: {describe(e)} (see {program or prefix} --help)\n")
        return 2
    except BrokenPipeError:
        # The reader went away: nothing more to tell it. Standard output is
        # pointed at /dev/null so that the interpreter's last flush is quiet.
        with contextlib.suppress(OSError):
            devnull = os.open(os.devnull, os.O_WRONLY)
            os.dup2(devnull, sys.stdout.fileno())
        return 1
    except BaseException as e:  # noqa: B902 -- every failure is one line, whatever it is
        sys.stderr.write(f"{prefix}: {describe(e)}\n")
        return 1
