# SPDX-License-Identifier: BSD-3-Clause
# Sphinx configuration of the libOrvaneTools documentation. The build
# (docs/CMakeLists.txt, target "docs") passes what comes from the build tree
# through the environment: the Doxygen XML of the headers, the orvane tool
# whose --help-all is the tool's reference, and the Python package on
# PYTHONPATH for the API pages.
import os
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here / "_ext"))
import orvane_docs  # noqa: E402  (found through the path above)

project = "libOrvaneTools"
author = "the libOrvaneTools developers"
copyright = "the libOrvaneTools developers"
release = os.environ.get("ORVANE_VERSION", "")
version = release

extensions = [
    "myst_parser",
    "breathe",
    "sphinx.ext.autodoc",
    "numpydoc",
    "orvane_docs",
]

source_suffix = {".rst": "restructuredtext", ".md": "markdown"}
root_doc = "index"
exclude_patterns = ["_build"] + orvane_docs.SUPERSEDED_PAGES

# The docstrings write `name` for code and options such as --help: shown as
# written, not as emphasis and an en dash.
default_role = "literal"
smartquotes = False

myst_heading_anchors = 3

breathe_projects = {"OrvaneTools": os.environ.get("ORVANE_DOXYGEN_XML", str(here / "_build" / "xml"))}
breathe_default_project = "OrvaneTools"
breathe_default_members = ("members",)

autodoc_member_order = "bysource"
numpydoc_show_class_members = False
numpydoc_validation_checks = set()

html_theme = "alabaster"
html_title = "libOrvaneTools"
html_theme_options = {
    "description": "Physics tools for inclined air showers and water-Cherenkov tanks",
    "fixed_sidebar": True,
    "page_width": "1200px",
    "body_max_width": "none",
    "sidebar_width": "240px",
}
html_sidebars = {"**": ["about.html", "navigation.html", "relations.html", "searchbox.html"]}
html_static_path = ["_static"]
html_css_files = ["orvane.css"]
html_show_sourcelink = False
