// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4MESONCONSTRUCTOR_HH
#define G4MESONCONSTRUCTOR_HH

/// Defines every long-lived meson (particles already defined are kept).
class G4MesonConstructor {
 public:
  static void ConstructParticle();
};

#endif
