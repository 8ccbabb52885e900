// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4TYPES_HH
#define G4TYPES_HH

// Stand-in for Geant4's basic types, for builds without a Geant4 installation.

#include <cfloat>

using G4double = double;
using G4float = float;
using G4int = int;
using G4long = long;
using G4bool = bool;

#endif
