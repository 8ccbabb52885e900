// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4GAMMA_HH
#define G4GAMMA_HH

#include "G4ParticleDefinition.hh"

/// The photon, "gamma"; defined on first request.
class G4Gamma : public G4ParticleDefinition {
 public:
  static G4Gamma* Definition();
  static G4Gamma* GammaDefinition();
  static G4Gamma* Gamma();

 private:
  G4Gamma();
};

#endif
