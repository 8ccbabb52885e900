// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PROCESSVECTOR_HH
#define G4PROCESSVECTOR_HH

// Stand-in for Geant4's list of processes of a particle.

#include "globals.hh"

#include <cstddef>
#include <vector>

class G4VProcess;

class G4ProcessVector {
 public:
  std::size_t size() const { return pProcVector.size(); }
  std::size_t entries() const { return pProcVector.size(); }
  std::size_t length() const { return pProcVector.size(); }
  /// The process at `i`, 0 ≤ i < size().
  G4VProcess* operator[](G4int i) const { return pProcVector.at(static_cast<std::size_t>(i)); }
  G4VProcess* operator()(G4int i) const { return pProcVector.at(static_cast<std::size_t>(i)); }
  G4bool insert(G4VProcess* aProcess)
  {
    pProcVector.push_back(aProcess);
    return true;
  }

 private:
  std::vector<G4VProcess*> pProcVector;
};

#endif
