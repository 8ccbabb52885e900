# SPDX-License-Identifier: BSD-3-Clause
"""The example script of examples/python runs and writes what it says."""

import subprocess
import sys

import numpy as np

import orvane
from orvane.units import deg

from conftest import EXAMPLES


def test_grid_example_writes_the_model_values(tmp_path):
    config = EXAMPLES / "SimpleTankResponse.xml"
    output = tmp_path / "grid.root"
    subprocess.run([sys.executable, EXAMPLES / "python" / "tank_response_grid.py", config, output, "--r", "800"],
                   check=True, capture_output=True)
    model = orvane.TankResponse(config)
    with orvane.root.open(output) as f:
        assert f.keys() == ["pdf_n3", "theta70", "theta70/pdf_n1", "theta70/pdf_n2", "theta70/pdf_n3",
                            "theta70/pdf_poisson"]
        grid = f["pdf_n3"]
        signals, thetas = (a.centers for a in grid.axes)
        # The centres are ROOT's formula, not the script's: equal to ~1e-15, not to the bit.
        np.testing.assert_allclose(grid.values(), model.pdf(signals[:, None], thetas * deg, 800, 3), rtol=1e-9)
        assert (grid.axes[0].title, grid.axes[1].title) == ("signal [VEM]", "zenith [deg]")
        fold = f["theta70/pdf_poisson"]
        np.testing.assert_allclose(fold.values(), model.poisson_pdf(fold.axes[0].centers, 70 * deg, 800, 4.5),
                                   rtol=1e-9)
