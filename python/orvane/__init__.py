# SPDX-License-Identifier: BSD-3-Clause
"""The libOrvaneTools models in Python, with numpy in and out.

    import orvane
    from orvane.units import deg

    model = orvane.TankResponse("examples/TabularTankResponse.xml")
    model.pdf([1.0, 2.0, 3.0], 70 * deg, 1000.0, 3)      # array of densities [1/VEM]

Classes: TankResponse, EMComponent, MuonProfile (built from a configuration
file and an optional element name) and TankSimulator (a data folder of
table files); orvane.root reads and writes ROOT histogram files,
orvane.geometry projects stations into the shower plane, orvane.plot draws
the models with matplotlib, and orvane.units holds the framework's units
(m = eV = ns = rad = 1). Every
value is computed by the C++ library; arguments broadcast as numpy does.

Errors are subclasses of orvane.Error named after the library's exceptions
(InvalidConfigurationError, NoDataForModelError, NonExistentComponentError,
XMLParseError, RootFileError); a missing file is FileNotFoundError.

As the orvane tool does, a query outside a model's zenith or distance range
warns with orvane.RangeWarning (a UserWarning: the argument, its value, the
model's range and what the model does there; once per call and argument),
a zenith of 2 rad or more is a ValueError (degrees given for radians:
multiply by orvane.units.deg) and so is a negative distance.

What the library prints while it works (the tabular and Skelmar models'
progress dots as they build, the tank simulator's messages and warnings)
goes to standard error, so that standard output carries only what the
program prints itself; set_library_output("quiet") drops it,
set_library_output("stdout") leaves it on standard output.
"""

from ._orvane import (
    EMComponent,
    Error,
    InvalidConfigurationError,
    MuonProfile,
    NoDataForModelError,
    NonExistentComponentError,
    RangeWarning,
    RootFileError,
    TankResponse,
    TankSimulator,
    XMLParseError,
    __version__,
)
from . import _orvane, geometry, root, units

_TARGETS = {"stderr": _orvane._LibraryOutput.stderr, "quiet": _orvane._LibraryOutput.quiet,
            "stdout": _orvane._LibraryOutput.stdout}


def set_library_output(target: str) -> str:
    """Where what the library prints while it works goes from now on:
    "stderr" (standard error, the default), "quiet" (nowhere) or "stdout"
    (standard output, as the library prints for its C++ callers). Returns
    the previous setting. The setting is the process's: it applies to every
    thread."""
    if target not in _TARGETS:
        raise ValueError(f"library output must be one of {', '.join(map(repr, _TARGETS))}, not {target!r}")
    previous = get_library_output()
    _orvane._set_library_output(_TARGETS[target])
    return previous


def get_library_output() -> str:
    """The setting of set_library_output: "stderr", "quiet" or "stdout"."""
    return _orvane._get_library_output().name


__all__ = [
    "EMComponent",
    "Error",
    "InvalidConfigurationError",
    "MuonProfile",
    "NoDataForModelError",
    "NonExistentComponentError",
    "RangeWarning",
    "RootFileError",
    "TankResponse",
    "TankSimulator",
    "XMLParseError",
    "__version__",
    "geometry",
    "get_library_output",
    "root",
    "set_library_output",
    "units",
]

# The classes belong to the package as the user sees it.
for _class in (EMComponent, MuonProfile, TankResponse, TankSimulator):
    _class.__module__ = __name__
del _class
