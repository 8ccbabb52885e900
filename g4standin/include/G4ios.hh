// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4IOS_HH
#define G4IOS_HH

// Stand-in for Geant4's output streams. Text written to G4cout and G4cerr is
// collected and handed, each time the stream is flushed (G4endl), to the
// registered output destination (G4UImanager::SetCoutDestination), or to
// std::cout and std::cerr when none is registered.

#include <iostream>

extern std::ostream G4cout;
extern std::ostream G4cerr;

#define G4endl std::endl

#endif
