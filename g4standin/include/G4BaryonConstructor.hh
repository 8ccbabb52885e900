// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4BARYONCONSTRUCTOR_HH
#define G4BARYONCONSTRUCTOR_HH

/// Defines every long-lived baryon (particles already defined are kept).
class G4BaryonConstructor {
 public:
  static void ConstructParticle();
};

#endif
