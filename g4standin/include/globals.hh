// SPDX-License-Identifier: BSD-3-Clause
#ifndef GLOBALS_HH
#define GLOBALS_HH

// Stand-in for Geant4's globals.hh: basic types, G4String and the streams.

#include "G4String.hh"
#include "G4Types.hh"
#include "G4ios.hh"

#include <algorithm>

#endif
