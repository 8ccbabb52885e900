"""Where a station lies in the shower plane (the library's tls functions).

Stations are ground positions (x, y) [m] from the core, x east, y north,
taken at height 0; the shower has zenith theta and azimuth phi [rad], phi
counted from x towards y. Arguments broadcast as numpy does.
"""

from ._orvane import _geometry

r_perpendicular = _geometry.r_perpendicular
psi_perpendicular = _geometry.psi_perpendicular

__all__ = ["psi_perpendicular", "r_perpendicular"]
