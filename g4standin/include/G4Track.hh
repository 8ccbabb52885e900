// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4TRACK_HH
#define G4TRACK_HH

/// Placeholder: the run management never tracks particles.
class G4Track {
 public:
  G4Track() = default;
  virtual ~G4Track() = default;
};

#endif
