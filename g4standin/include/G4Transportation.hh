// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4TRANSPORTATION_HH
#define G4TRANSPORTATION_HH

// Stand-in for Geant4's transportation process, which
// G4VUserPhysicsList::AddTransportation gives to every particle.

#include "G4VStandInInertProcess.hh"

class G4Transportation : public G4VStandInInertProcess {
 public:
  explicit G4Transportation(G4int verbosityLevel = 1, const G4String& aName = "Transportation") :
    G4VStandInInertProcess(aName, fTransportation)
  {
    SetVerboseLevel(verbosityLevel);
  }
};

#endif
