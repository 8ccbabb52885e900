# SPDX-License-Identifier: BSD-3-Clause
"""The framework's units, equal to the C++ ones (utl/Units.h).

meter = eV = ns = rad = 1: a quantity is a number times its unit
(``70 * deg``, ``10 * EeV``), and dividing by a unit reads it back
(``theta / deg``).
"""

from ._orvane import _units

m = _units["m"]
cm = _units["cm"]
mm = _units["mm"]
km = _units["km"]
ns = _units["ns"]
s = _units["s"]
eV = _units["eV"]
keV = _units["keV"]
MeV = _units["MeV"]
GeV = _units["GeV"]
TeV = _units["TeV"]
PeV = _units["PeV"]
EeV = _units["EeV"]
rad = _units["rad"]
deg = _units["deg"]
degree = _units["degree"]

__all__ = sorted(_units)
