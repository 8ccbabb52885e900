// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4STRING_HH
#define G4STRING_HH

// Stand-in for Geant4's string: a std::string, as in Geant4 11.

#include <string>
#include <utility>

class G4String : public std::string {
 public:
  using std::string::string;
  G4String() = default;
  G4String(const std::string& s) : std::string(s) {}
  G4String(std::string&& s) : std::string(std::move(s)) {}
};

#endif
