// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VPARTICLECHANGE_HH
#define G4VPARTICLECHANGE_HH

/// Placeholder for the result of a process's DoIt.
class G4VParticleChange {
 public:
  G4VParticleChange() = default;
  virtual ~G4VParticleChange() = default;
};

#endif
