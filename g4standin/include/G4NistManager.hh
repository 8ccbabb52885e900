// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4NISTMANAGER_HH
#define G4NISTMANAGER_HH

// Stand-in for Geant4's NIST material database. It knows "G4_Galactic",
// "G4_AIR" and "G4_WATER".

#include "G4Material.hh"
#include "globals.hh"

#include <map>
#include <memory>

class G4NistManager {
 public:
  static G4NistManager* Instance();

  /// The material of that NIST name, built on first request (the same
  /// object afterwards); nullptr for an unknown name, reported on G4cout
  /// when `warning` is true.
  G4Material* FindOrBuildMaterial(const G4String& name, G4bool isotopes = true, G4bool warning = false);

 private:
  G4NistManager() = default;
  std::map<G4String, std::unique_ptr<G4Material>> fMaterials;
};

#endif
