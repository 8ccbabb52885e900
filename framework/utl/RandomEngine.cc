// SPDX-License-Identifier: BSD-3-Clause
#include <utl/RandomEngine.h>

#include <utility>

namespace utl {

// Construction and reseeding share SetSeed, which keeps fSeed and the engine in step and needs a
// non-null engine.
RandomEngine::RandomEngine(std::unique_ptr<RandomEngineType> engine, const long seed) :
  fEngine(std::move(engine)), fSeed(seed)
{
  SetSeed(seed);
}

void
RandomEngine::SetSeed(const long seed)
{
  fSeed = seed;
  fEngine->setSeed(seed, 0);
}

}  // namespace utl
