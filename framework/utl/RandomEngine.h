// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_RANDOMENGINE_H
#define UTL_RANDOMENGINE_H

// One random stream of the framework: a CLHEP engine and the seed it was
// last started from. Streams are owned by fwk::RandomEngineRegistry and live
// for the whole process, so the engine may be handed to libraries that keep
// a pointer to it (Geant4, through CLHEP::HepRandom::setTheEngine).

#include <CLHEP/Random/RandomEngine.h>

#include <memory>

namespace utl {

class RandomEngine {
 public:
  using RandomEngineType = CLHEP::HepRandomEngine;

  /// Takes ownership of `engine` and starts it from `seed`.
  RandomEngine(std::unique_ptr<RandomEngineType> engine, long seed);
  RandomEngine(const RandomEngine&) = delete;
  RandomEngine& operator=(const RandomEngine&) = delete;

  /// The CLHEP engine; the same object for the life of the stream.
  RandomEngineType& GetEngine() { return *fEngine; }
  const RandomEngineType& GetEngine() const { return *fEngine; }

  /// Restarts the stream from `seed`: the same seed gives the same numbers.
  void SetSeed(long seed);
  long GetSeed() const { return fSeed; }

 private:
  std::unique_ptr<RandomEngineType> fEngine;
  long fSeed;
};

}  // namespace utl

#endif
