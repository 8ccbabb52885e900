#!/usr/bin/python3
# SPDX-License-Identifier: BSD-3-Clause
"""Adds the licence line "SPDX-License-Identifier: BSD-3-Clause" to every
source, CMake, Python and shell file of the tree that lacks it, in the file's
own comment form, after a #! line. Running it again changes nothing.

    scripts/spdx-lines.py           add the line where it is missing
    scripts/spdx-lines.py --check   list the files without it; exit status 1 if any

Data files (configurations, tables, ROOT files, fuzz corpora, the
third-party test data) keep no line: they are not sources.
"""

import argparse
import os
import sys

IDENTIFIER = "SPDX-License-Identifier: BSD-3-Clause"
SLASHES = ("//", (".cc", ".cpp", ".cxx", ".c", ".h", ".hh", ".hpp", ".h.in", ".mjs", ".js"))
HASH = ("#", (".py", ".pyi", ".cmake", ".cmake.in", ".pc.in", ".sh"))
HASH_NAMES = ("CMakeLists.txt",)
# Folders of data, of builds and of other tools' state.
SKIPPED_DIRS = {"fuzz/corpus", "fuzz/seeds", "fuzz/reproducers", "tests/data"}
# The line must be this near the top to count.
HEAD_LINES = 5


def comment_of(path, name):
    """The comment marker of a file that needs the line, or None."""
    for marker, suffixes in (SLASHES, HASH):
        if name.endswith(suffixes):
            return marker
    if name in HASH_NAMES:
        return "#"
    if "." not in name:  # scripts without a suffix, such as bench/report
        with open(path, "rb") as file:
            if file.read(2) == b"#!":
                return "#"
    return None


def sources(root):
    """(path relative to root, comment marker) of every file that needs the line."""
    for folder, dirs, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs
                         if not d.startswith((".", "build", "__pycache__")) and d not in ("out", "node_modules")
                         and os.path.normpath(os.path.join(relative, d)) not in SKIPPED_DIRS)
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path):
                continue
            marker = comment_of(path, name)
            if marker:
                yield os.path.relpath(path, root), marker


def has_line(text):
    return any(IDENTIFIER in line for line in text.splitlines()[:HEAD_LINES])


def with_line(text, marker):
    lines = text.splitlines(keepends=True)
    at = 0
    if lines and lines[0].startswith("#!"):
        at = 1
        if len(lines) > 1 and "coding" in lines[1] and lines[1].startswith("#"):
            at = 2  # an encoding declaration must stay on the first two lines
    lines.insert(at, f"{marker} {IDENTIFIER}\n")
    return "".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="list the files without the line and fail if any")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help="top of the tree (default: the repository this script is in)")
    arguments = parser.parse_args()

    missing = []
    for relative, marker in sources(arguments.root):
        path = os.path.join(arguments.root, relative)
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
        if has_line(text):
            continue
        missing.append(relative)
        if not arguments.check:
            mode = os.stat(path).st_mode
            temporary = path + ".spdx-tmp"
            with open(temporary, "w", encoding="utf-8", newline="") as file:
                file.write(with_line(text, marker))
            os.chmod(temporary, mode)
            os.replace(temporary, path)  # whole or not at all
    if arguments.check:
        for relative in missing:
            print(f"{relative}: no '{IDENTIFIER}' line in its first {HEAD_LINES} lines", file=sys.stderr)
        return 1 if missing else 0
    print(f"added the licence line to {len(missing)} files", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
