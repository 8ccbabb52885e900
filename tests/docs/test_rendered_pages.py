# SPDX-License-Identifier: BSD-3-Clause
"""The built documentation site as a reader's browser shows it: the front
page and a model page, opened in headless Chromium, render with their
title, the navigation and a figure, from the DOM Chromium built (--dump-dom)
and from a screenshot (no blank page, no missing image).

Run by CTest after the test that builds the site (docs.Build); the site's
folder is ORVANE_DOCS_HTML, the browser ORVANE_CHROMIUM."""

import html.parser
import json
import os
import subprocess
import tempfile
from pathlib import Path
from urllib.parse import unquote, urlparse

import matplotlib.image
import numpy as np
import pytest

SITE = Path(os.environ["ORVANE_DOCS_HTML"])
REFERENCE = Path(__file__).resolve().parents[2] / "docs" / "configuration.json"
CHROMIUM = os.environ.get("ORVANE_CHROMIUM", "/usr/bin/chromium")
WIDTH, HEIGHT = 1280, 1600

# Every page's navigation leads to these.
NAVIGATION = ["getting-started.html", "models/tank-response.html", "models/em-component.html",
              "models/muon-profile.html", "models/tank-simulator.html", "models/geant4.html", "tool.html",
              "api-cpp.html", "api-python.html"]

# page, its title and heading, and the figure it shows with matplotlib's
# first three line colours, which nothing else on a page has.
PAGES = [("index.html", "libOrvaneTools", "signal-pdfs.png"),
         ("models/tank-response.html", "Tank response models", "signal-pdfs.png")]
FIGURE_COLOURS = {"blue": (0x1f, 0x77, 0xb4), "orange": (0xff, 0x7f, 0x0e), "green": (0x2c, 0xa0, 0x2c)}


def chromium(*arguments):
    with tempfile.TemporaryDirectory() as profile:
        command = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                   "--hide-scrollbars", f"--window-size={WIDTH},{HEIGHT}", *arguments]
        if os.geteuid() == 0:
            command.insert(1, "--no-sandbox")  # Chromium's sandbox refuses to run as root
        return subprocess.run(command, capture_output=True, text=True, timeout=120, check=True)


class Page(html.parser.HTMLParser):
    """What the checks read of a DOM: title, the page's first heading (not
    the sidebar's project name), links of the sidebar's navigation, images."""

    def __init__(self):
        super().__init__()
        self.title = self.heading = ""
        self.navigation, self.images = [], []
        self.references = []  # text of each configuration reference table
        self._in = None
        self._sidebar_depth = 0

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if self._sidebar_depth and tag == "div":
            self._sidebar_depth += 1
        if tag == "div" and "sphinxsidebar" in attributes.get("class", "").split():
            self._sidebar_depth = 1
        if tag == "title" or (tag == "h1" and not self.heading and "logo" not in attributes.get("class", "")):
            self._in = tag
        if tag == "a" and self._sidebar_depth and attributes.get("href"):
            self.navigation.append(attributes["href"])
        if tag == "img":
            self.images.append(attributes)
        if tag == "table" and "configuration-reference" in attributes.get("class", "").split():
            self.references.append("")
            self._in = "table"

    def handle_endtag(self, tag):
        if tag == "div" and self._sidebar_depth:
            self._sidebar_depth -= 1
        if tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "table":
            self.references[-1] += data
        elif self._in == "title":
            self.title += data
        elif self._in == "h1":
            self.heading += data


def resolve(page, href):
    """The file a link or image of `page` points to, in the site."""
    path = unquote(urlparse(href).path)
    if not path:  # "#" or "#section": the page itself
        return (SITE / page).resolve()
    return (SITE / page).parent.joinpath(path).resolve()


@pytest.fixture(scope="module", params=PAGES, ids=[page for page, _, _ in PAGES])
def rendered(request, tmp_path_factory):
    page, title, figure = request.param
    url = (SITE / page).as_uri()
    dom = chromium("--dump-dom", url).stdout
    shot = tmp_path_factory.mktemp("screenshot") / "page.png"
    chromium(f"--screenshot={shot}", url)
    parsed = Page()
    parsed.feed(dom)
    return page, title, figure, parsed, matplotlib.image.imread(shot)


def test_the_page_has_its_title_and_heading(rendered):
    page, title, _, dom, _ = rendered
    assert dom.title.startswith(title), dom.title
    assert dom.heading.strip().rstrip("¶") == title


def test_the_navigation_leads_to_every_part(rendered):
    page, _, _, dom, _ = rendered
    targets = {resolve(page, href) for href in dom.navigation}
    for target in NAVIGATION:
        assert (SITE / target).resolve() in targets, target
        assert (SITE / target).is_file(), target


def test_every_image_is_there_and_the_figure_is_shown(rendered):
    page, _, figure, dom, _ = rendered
    sources = [resolve(page, image["src"]) for image in dom.images]
    assert any(source.name == figure for source in sources), sources
    for image, source in zip(dom.images, sources):
        assert image.get("alt"), f"{source.name} has no alternative text"
        pixels = matplotlib.image.imread(source)  # a missing or broken file fails here
        assert pixels.shape[0] > 100 and pixels.shape[1] > 100, source


def test_the_screenshot_shows_text_navigation_and_the_figure(rendered):
    _, _, _, _, shot = rendered
    rgb = np.round(shot[..., :3] * 255).astype(int)
    assert rgb.shape[:2] == (HEIGHT, WIDTH)
    background = np.all(rgb > 245, axis=-1)
    # Not a blank page: text and figure cover a fair part of it, and the
    # sidebar (left quarter) holds text of its own.
    assert 0.03 < 1 - background.mean() < 0.9
    assert 1 - background[:, : WIDTH // 4].mean() > 0.01
    # The figure's curves in matplotlib's colours: the image was loaded and drawn.
    for name, colour in FIGURE_COLOURS.items():
        close = np.all(np.abs(rgb - np.array(colour)) <= 16, axis=-1)
        assert close.sum() > 150, f"too few {name} pixels of the figure: {close.sum()}"


def test_the_model_page_shows_every_models_configuration_reference(rendered):
    page, _, _, dom, _ = rendered
    if page != "models/tank-response.html":
        pytest.skip("the front page has no configuration reference")
    models = {name: entry for name, entry in json.loads(REFERENCE.read_text())["models"].items()
              if name.endswith("TankResponse")}
    assert len(dom.references) == len(models) == 4
    for table, (name, entry) in zip(dom.references, models.items()):
        for element in entry["elements"]:
            assert f"<{element['element'].split('/')[-1]}>" in table, (name, element["element"])
