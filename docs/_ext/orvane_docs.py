# SPDX-License-Identifier: BSD-3-Clause
"""Directives of the libOrvaneTools documentation.

``configuration-reference`` renders a model's configuration elements from
docs/configuration.json, the list that the test ConfigurationReference
compares with the elements each model's constructor asks for, so that the
table a reader sees and the list that is checked are one.

``orvane-help`` is the output of ``orvane --help-all`` of the tool that was
built (its path in ORVANE_EXE), so that the tool's reference is its help.

RECONSTRUCTION_PAGE in a page names the reconstruction's page, and the
front page's ".. FURTHER_PAGES" becomes a table of contents of the pages it
does not list.
"""

import json
import os
import re
import subprocess
from pathlib import Path

from docutils import nodes
from docutils.parsers.rst import Directive

HERE = Path(__file__).resolve().parent.parent
# The reconstruction's page is docs/reconstruction.md where it exists (with
# the closure results of the joint fit); until then the muon-scale fit page
# moved from the README stands in for it.
RECONSTRUCTION = "reconstruction" if (HERE / "reconstruction.md").is_file() else "muon-scale-fit"
SUPERSEDED_PAGES = ["muon-scale-fit.md"] if RECONSTRUCTION == "reconstruction" else []


def load_reference():
    with open(HERE / "configuration.json", encoding="utf-8") as file:
        return json.load(file)


def inline(text):
    """A cell's paragraph; ``code`` spans become literals (the texts hold no
    other markup), whichever parser reads the page."""
    paragraph = nodes.paragraph()
    for index, part in enumerate(re.split(r"``(.+?)``", text or "—")):
        if part:
            paragraph += nodes.literal(part, part) if index % 2 else nodes.Text(part)
    return paragraph


def row(cells):
    line = nodes.row()
    for text in cells:
        entry = nodes.entry()
        entry += inline(text)
        line += entry
    return line


COLUMNS = [("element", 19), ("unit attribute", 12), ("default", 12), ("value and valid range", 29),
           ("outside the range", 28)]


class ConfigurationReference(Directive):
    """The table of one model element's children: element, unit, default,
    meaning and valid range, and what the model does outside it."""

    required_arguments = 1
    has_content = False

    def run(self):
        model = self.arguments[0]
        reference = load_reference()
        if model not in reference["models"]:
            raise self.error(f"configuration-reference: {model} is not in configuration.json")
        entry = reference["models"][model]
        if not entry["elements"]:
            return [nodes.paragraph(text=f"The element {model} has no children: the model reads no parameters.")]
        table = nodes.table(classes=["configuration-reference", "colwidths-given"])
        group = nodes.tgroup(cols=len(COLUMNS))
        table += group
        for _, width in COLUMNS:
            group += nodes.colspec(colwidth=width)
        head = nodes.thead()
        head += row([title for title, _ in COLUMNS])
        group += head
        body = nodes.tbody()
        for element in entry["elements"]:
            # A child of a child, "a/b" in the list, is shown as it nests: <a> <b>.
            path = " ".join(f"``<{name}>``" for name in element["element"].split("/"))
            body += row([path, element.get("unit"), element.get("default", "required"),
                         element["value"], element.get("outside")])
        group += body
        return [table]


class OrvaneHelp(Directive):
    """``orvane --help-all`` of the built tool, as a literal block."""

    has_content = False

    def run(self):
        tool = os.environ.get("ORVANE_EXE")
        if not tool:
            raise self.error("orvane-help: ORVANE_EXE names no orvane tool (build the target docs)")
        result = subprocess.run([tool, "--help-all"], capture_output=True, text=True, check=False)
        if result.returncode != 0 or not result.stdout:
            raise self.error(f"orvane-help: {tool} --help-all failed: {result.stderr.strip()}")
        block = nodes.literal_block(result.stdout, result.stdout)
        block["language"] = "text"
        return [block]


def indented_examples_as_code(app, what, name, obj, options, lines):
    """The package's module docstrings are written for help(): an example is
    an indented block after a paragraph. Shown as such, as code, rather than
    as a quotation whose lines run together."""
    if what != "module":
        return
    out = []
    for index, line in enumerate(lines):
        starts_block = (line.startswith((" ", "\t")) and line.strip() and index >= 2 and not lines[index - 1].strip()
                        and lines[index - 2].strip() and not lines[index - 2].startswith((" ", "\t"))
                        and not lines[index - 2].rstrip().endswith("::"))
        if starts_block:
            out += ["::", ""]
        out.append(line)
    lines[:] = out


def choose_reconstruction_page(app, docname, source):
    source[0] = source[0].replace("RECONSTRUCTION_PAGE", RECONSTRUCTION)
    if docname == "index":
        source[0] = source[0].replace(".. FURTHER_PAGES", further_pages(app, source[0]))


def further_pages(app, index):
    """A toctree of the pages the front page does not list (a page added
    beside the others, such as a study's), so that every page is reachable;
    nothing when there are none."""
    listed = {line.strip() for line in index.splitlines()}
    pages = sorted(name for name in app.env.found_docs if name != "index" and name not in listed)
    if not pages:
        return ""
    return "\n".join([".. toctree::", "   :maxdepth: 1", "   :caption: More", ""] + [f"   {name}" for name in pages])


def setup(app):
    app.add_directive("configuration-reference", ConfigurationReference)
    app.add_directive("orvane-help", OrvaneHelp)
    app.connect("source-read", choose_reconstruction_page)
    app.connect("autodoc-process-docstring", indented_examples_as_code)
    return {"parallel_read_safe": True, "parallel_write_safe": True}
