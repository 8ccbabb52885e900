// SPDX-License-Identifier: BSD-3-Clause
#ifndef G4PARTICLETABLEITERATOR_HH
#define G4PARTICLETABLEITERATOR_HH

// Stand-in for Geant4's iterator over the particle table: reset(), then
// operator() advances and returns false after the last entry.

#include "globals.hh"

#include <map>

template <class K, class V>
class G4ParticleTableIterator {
 public:
  using Map = std::map<K, V>;

  explicit G4ParticleTableIterator(Map& adict) : it(adict.begin()), mydict(&adict) {}

  G4bool operator()()
  {
    if (defined)
      ++it;
    else {
      defined = true;
      it = mydict->begin();
    }
    return it != mydict->end();
  }

  void reset(G4bool ifSkipIon = true)
  {
    defined = false;
    skipIons = ifSkipIon;
  }

  K key() const { return it->first; }
  V value() const { return it->second; }

 private:
  typename Map::iterator it;
  Map* mydict;
  G4bool defined = false;
  G4bool skipIons = true;
};

#endif
