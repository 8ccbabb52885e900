// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4THREEVECTOR_HH
#define G4THREEVECTOR_HH

#include <CLHEP/Vector/ThreeVector.h>

using G4ThreeVector = CLHEP::Hep3Vector;

#endif
