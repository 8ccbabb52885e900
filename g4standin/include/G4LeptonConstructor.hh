// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4LEPTONCONSTRUCTOR_HH
#define G4LEPTONCONSTRUCTOR_HH

/// Defines every long-lived lepton (particles already defined are kept).
class G4LeptonConstructor {
 public:
  static void ConstructParticle();
};

#endif
