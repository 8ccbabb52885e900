# SPDX-License-Identifier: BSD-3-Clause
"""The closure figures, now orvane.plot.closure and orvane.plot.closure_figure;
this module stays for one release as an alias of them."""

import warnings

from ..plot import CLOSURE_PULL_BINS as PULL_BINS
from ..plot import CLOSURE_RATIO_BINS as RATIO_BINS
from ..plot import closure, closure_figure

__all__ = ["PULL_BINS", "RATIO_BINS", "closure", "closure_figure"]

warnings.warn("orvane.reco.plot is now orvane.plot (closure, closure_figure); the alias goes in the next release",
              DeprecationWarning, stacklevel=2)
