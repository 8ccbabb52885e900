// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4OPTICALPHOTON_HH
#define G4OPTICALPHOTON_HH

#include "G4ParticleDefinition.hh"

/// The optical photon, "opticalphoton"; defined on first request.
class G4OpticalPhoton : public G4ParticleDefinition {
 public:
  static G4OpticalPhoton* Definition();
  static G4OpticalPhoton* OpticalPhotonDefinition();
  static G4OpticalPhoton* OpticalPhoton();

 private:
  G4OpticalPhoton();
};

#endif
