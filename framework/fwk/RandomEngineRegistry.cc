// SPDX-License-Identifier: BSD-3-Clause
#include <fwk/RandomEngineRegistry.h>

#include <utl/OrvaneException.h>

#include <CLHEP/Random/JamesRandom.h>

#include <string>

namespace fwk {

namespace {

// Distinct odd seeds per stream, so that no two streams ever share a sequence.
constexpr long kDefaultSeeds[RandomEngineRegistry::kNumberOfStreams] = {19780503L, 31415927L};

bool
IsStream(const int type)
{
  return type >= 0 && type < RandomEngineRegistry::kNumberOfStreams;
}

}  // namespace

RandomEngineRegistry::RandomEngineRegistry()
{
  // All streams exist from the start, so Get() only reads.
  for (int i = 0; i < kNumberOfStreams; ++i)
    fEngines[static_cast<std::size_t>(i)] =
        std::make_unique<utl::RandomEngine>(std::make_unique<CLHEP::HepJamesRandom>(), kDefaultSeeds[i]);
}

utl::RandomEngine&
RandomEngineRegistry::Get(const EEngineType type)
{
  if (!IsStream(type))
    throw utl::OrvaneException("RandomEngineRegistry: no random stream number " + std::to_string(int(type)));
  return *fEngines[static_cast<std::size_t>(type)];
}

long
RandomEngineRegistry::GetDefaultSeed(const EEngineType type)
{
  if (!IsStream(type))
    throw utl::OrvaneException("RandomEngineRegistry: no random stream number " + std::to_string(int(type)));
  return kDefaultSeeds[type];
}

}  // namespace fwk
