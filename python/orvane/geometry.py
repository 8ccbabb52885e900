# SPDX-License-Identifier: BSD-3-Clause
"""Where a station lies in the shower plane (the library's tls functions).

Stations are ground positions (x, y) [m] from the core, x east, y north,
taken at height 0; the shower has zenith theta and azimuth phi [rad], phi
counted from x towards y. r_perpendicular and psi_perpendicular broadcast
their arguments as numpy does; log_spaced_distances and stations_on_ray
place stations along a ray from the core as `orvane em-ratio --grid` does.
"""

from ._orvane import _geometry

r_perpendicular = _geometry.r_perpendicular
psi_perpendicular = _geometry.psi_perpendicular
log_spaced_distances = _geometry.log_spaced_distances
stations_on_ray = _geometry.stations_on_ray

__all__ = ["log_spaced_distances", "psi_perpendicular", "r_perpendicular", "stations_on_ray"]
