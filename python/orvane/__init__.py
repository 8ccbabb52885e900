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
"""

from ._orvane import (
    EMComponent,
    Error,
    InvalidConfigurationError,
    MuonProfile,
    NoDataForModelError,
    NonExistentComponentError,
    RootFileError,
    TankResponse,
    TankSimulator,
    XMLParseError,
    __version__,
)
from . import geometry, root, units

__all__ = [
    "EMComponent",
    "Error",
    "InvalidConfigurationError",
    "MuonProfile",
    "NoDataForModelError",
    "NonExistentComponentError",
    "RootFileError",
    "TankResponse",
    "TankSimulator",
    "XMLParseError",
    "__version__",
    "geometry",
    "root",
    "units",
]

# The classes belong to the package as the user sees it.
for _class in (EMComponent, MuonProfile, TankResponse, TankSimulator):
    _class.__module__ = __name__
del _class
