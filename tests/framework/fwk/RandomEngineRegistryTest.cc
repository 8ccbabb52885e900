// SPDX-License-Identifier: BSD-3-Clause
#include <fwk/RandomEngineRegistry.h>
#include <utl/OrvaneException.h>

#include <CLHEP/Random/JamesRandom.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using fwk::RandomEngineRegistry;

// Takes n numbers from the engine and so moves its state on: two calls in a row give different
// values unless the engine is seeded again in between.
std::vector<double>
Draw(CLHEP::HepRandomEngine& engine, const int n)
{
  std::vector<double> values;
  for (int i = 0; i < n; ++i)
    values.push_back(engine.flat());
  return values;
}

TEST(RandomEngineRegistry, SameStreamObjectOnEveryCall)
{
  RandomEngineRegistry& registry = RandomEngineRegistry::GetInstance();
  EXPECT_EQ(&registry.Get(RandomEngineRegistry::eDetector), &registry.Get(RandomEngineRegistry::eDetector));
  EXPECT_EQ(&registry.Get(RandomEngineRegistry::eDetector).GetEngine(),
            &registry.Get(RandomEngineRegistry::eDetector).GetEngine());
  EXPECT_NE(&registry.Get(RandomEngineRegistry::eDetector), &registry.Get(RandomEngineRegistry::ePhysics));
}

TEST(RandomEngineRegistry, StreamsAreSeededDeterministicallyAndDiffer)
{
  RandomEngineRegistry& registry = RandomEngineRegistry::GetInstance();
  for (const auto type : {RandomEngineRegistry::eDetector, RandomEngineRegistry::ePhysics}) {
    utl::RandomEngine& stream = registry.Get(type);
    // Seeding again makes the comparison independent of what earlier tests drew from this stream.
    stream.SetSeed(RandomEngineRegistry::GetDefaultSeed(type));
    EXPECT_EQ(stream.GetSeed(), RandomEngineRegistry::GetDefaultSeed(type));
    // The five numbers are compared exactly, so a change of engine type or of the way the seed is
    // passed on fails here.
    CLHEP::HepJamesRandom reference;
    reference.setSeed(RandomEngineRegistry::GetDefaultSeed(type), 0);
    EXPECT_EQ(Draw(stream.GetEngine(), 5), Draw(reference, 5));
  }
  EXPECT_NE(RandomEngineRegistry::GetDefaultSeed(RandomEngineRegistry::eDetector),
            RandomEngineRegistry::GetDefaultSeed(RandomEngineRegistry::ePhysics));
}

TEST(RandomEngineRegistry, ReseedingRestartsTheSequence)
{
  utl::RandomEngine& stream = RandomEngineRegistry::GetInstance().Get(RandomEngineRegistry::ePhysics);
  stream.SetSeed(12345);
  const std::vector<double> first = Draw(stream.GetEngine(), 10);
  stream.SetSeed(12346);
  const std::vector<double> other = Draw(stream.GetEngine(), 10);
  stream.SetSeed(12345);
  EXPECT_EQ(Draw(stream.GetEngine(), 10), first);
  EXPECT_NE(other, first);
  // Both ends are excluded: a draw of exactly 0 or 1 is a failure.
  for (const double u : first) {
    EXPECT_GT(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

TEST(RandomEngineRegistry, StreamsReachableFromSeveralThreads)
{
  // Sized before the threads start and written at one index per thread, so it needs no lock; it is
  // read after the joins.
  std::vector<const utl::RandomEngine*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back(
        [&seen, i] { seen[i] = &RandomEngineRegistry::GetInstance().Get(RandomEngineRegistry::eDetector); });
  for (std::thread& thread : threads)
    thread.join();
  for (const utl::RandomEngine* const engine : seen)
    EXPECT_EQ(engine, &RandomEngineRegistry::GetInstance().Get(RandomEngineRegistry::eDetector));
}

TEST(RandomEngineRegistry, UnknownStreamThrows)
{
  const auto bogus = static_cast<RandomEngineRegistry::EEngineType>(7);
  EXPECT_THROW(RandomEngineRegistry::GetInstance().Get(bogus), utl::OrvaneException);
  EXPECT_THROW(RandomEngineRegistry::GetDefaultSeed(bogus), utl::OrvaneException);
}

}  // namespace
