// SPDX-License-Identifier: BSD-3-Clause
#ifndef FWK_RANDOMENGINEREGISTRY_H
#define FWK_RANDOMENGINEREGISTRY_H

// The framework's random streams, one CLHEP engine (HepJamesRandom, Marsaglia–Zaman RANMAR) per
// stream, each started from a fixed seed of its own so that runs are
// reproducible. The registry is created on first use and never destroyed:
// its engines stay valid while anything (Geant4) may still draw from them.
//
// Get() may be called from several threads; drawing from or re-seeding one
// stream must be confined to one thread at a time.

#include <utl/LeakingSingleton.h>
#include <utl/RandomEngine.h>

#include <array>
#include <memory>

namespace fwk {

class RandomEngineRegistry : public utl::LeakingSingleton<RandomEngineRegistry> {
 public:
  enum EEngineType {
    eDetector = 0,  ///< detector simulation (handed to Geant4)
    ePhysics = 1    ///< physics generators
  };
  static constexpr int kNumberOfStreams = 2;

  /// The stream `type`; the same object on every call. Throws
  /// utl::OrvaneException for a value that names no stream.
  utl::RandomEngine& Get(EEngineType type);

  /// The seed a stream starts from unless SetSeed is called.
  static long GetDefaultSeed(EEngineType type);

 private:
  RandomEngineRegistry();
  ~RandomEngineRegistry() = default;
  friend class utl::LeakingSingleton<RandomEngineRegistry>;

  std::array<std::unique_ptr<utl::RandomEngine>, kNumberOfStreams> fEngines;
};

}  // namespace fwk

#endif
