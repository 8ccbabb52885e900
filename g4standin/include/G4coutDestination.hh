// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4COUTDESTINATION_HH
#define G4COUTDESTINATION_HH

// Stand-in for Geant4's receiver of G4cout/G4cerr text. Each call receives
// the text collected up to a flush, line end included.

#include "globals.hh"

class G4coutDestination {
 public:
  G4coutDestination() = default;
  virtual ~G4coutDestination() = default;

  /// Default: writes to std::cout and returns 0.
  virtual G4int ReceiveG4cout(const G4String& msg);
  /// Default: writes to std::cerr and returns 0.
  virtual G4int ReceiveG4cerr(const G4String& msg);
};

#endif
