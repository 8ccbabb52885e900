// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4SYSTEMOFUNITS_HH
#define G4SYSTEMOFUNITS_HH

// Geant4's units are CLHEP's (lengths in mm, energies in MeV, times in ns).

#include <CLHEP/Units/SystemOfUnits.h>

using CLHEP::cm;
using CLHEP::cm3;
using CLHEP::eV;
using CLHEP::g;
using CLHEP::GeV;
using CLHEP::keV;
using CLHEP::kg;
using CLHEP::km;
using CLHEP::m;
using CLHEP::m3;
using CLHEP::MeV;
using CLHEP::mg;
using CLHEP::mm;
using CLHEP::ns;
using CLHEP::s;

#endif
