// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4VISATTRIBUTES_HH
#define G4VISATTRIBUTES_HH

#include "globals.hh"

/// Stand-in for Geant4's visualisation attributes: only visibility.
class G4VisAttributes {
 public:
  G4VisAttributes() = default;
  explicit G4VisAttributes(G4bool visibility) : fVisible(visibility) {}

  void SetVisibility(G4bool visibility = true) { fVisible = visibility; }
  G4bool IsVisible() const { return fVisible; }

  /// Shared attributes of invisible volumes.
  static const G4VisAttributes& GetInvisible();

 private:
  G4bool fVisible = true;
};

#endif
