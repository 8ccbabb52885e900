// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4STEP_HH
#define G4STEP_HH

/// Placeholder: the run management never steps particles.
class G4Step {
 public:
  G4Step() = default;
  virtual ~G4Step() = default;
};

#endif
