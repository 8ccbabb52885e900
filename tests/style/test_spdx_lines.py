# SPDX-License-Identifier: BSD-3-Clause
"""The licence-line script on a scratch tree: --check names exactly the
sources without the line, adding puts it in each file's comment form after a
#! line, and a second run changes nothing."""

import os
import subprocess
import sys

import pytest

SCRIPT = os.path.join(os.environ["ORVANE_SOURCE_DIR"], "scripts", "spdx-lines.py")
LINE = "SPDX-License-Identifier: BSD-3-Clause"

TREE = {
    "src/Model.cc": ("#include <cmath>\n", f"// {LINE}\n#include <cmath>\n"),
    "src/Model.h": (f"// {LINE}\n#ifndef SRC_MODEL_H\n", f"// {LINE}\n#ifndef SRC_MODEL_H\n"),
    "CMakeLists.txt": ("project(x)\n", f"# {LINE}\nproject(x)\n"),
    "tool.py": ('#!/usr/bin/python3\n"""Doc."""\n', f'#!/usr/bin/python3\n# {LINE}\n"""Doc."""\n'),
    "bench/report": ("#!/usr/bin/python3\nprint()\n", f"#!/usr/bin/python3\n# {LINE}\nprint()\n"),
    "run.sh": ("#!/usr/bin/env bash\necho\n", f"#!/usr/bin/env bash\n# {LINE}\necho\n"),
    "check.mjs": ("import x from 'y';\n", f"// {LINE}\nimport x from 'y';\n"),
    # Data and other folders' state are left alone.
    "examples/Model.xml": ("<Model/>\n", "<Model/>\n"),
    "tests/data/table.h": ("data\n", "data\n"),
    "build/release/Generated.cc": ("int x;\n", "int x;\n"),
    "fuzz/corpus/config/0a1b": ("#!x\n", "#!x\n"),
}


def run(root, *options):
    return subprocess.run([sys.executable, SCRIPT, "--root", str(root), *options], capture_output=True, text=True)


@pytest.fixture
def tree(tmp_path):
    for name, (before, _) in TREE.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(before)
    (tmp_path / "run.sh").chmod(0o755)
    return tmp_path


def test_check_names_every_source_without_the_line_and_fails(tree):
    result = run(tree, "--check")
    assert result.returncode == 1
    named = sorted(line.split(":")[0] for line in result.stderr.splitlines())
    assert named == sorted(name for name, (before, _) in TREE.items() if before != TREE[name][1])


def test_adding_puts_the_line_in_each_comment_form_once(tree):
    assert run(tree).returncode == 0
    for name, (_, after) in TREE.items():
        assert (tree / name).read_text() == after, name
    assert os.access(tree / "run.sh", os.X_OK)
    assert run(tree, "--check").returncode == 0
    assert run(tree).returncode == 0
    for name, (_, after) in TREE.items():
        assert (tree / name).read_text() == after, name
