// SPDX-License-Identifier: BSD-3-Clause
// One instance per process, built once even when first asked for from
// several threads at once.

#include <utl/LeakingSingleton.h>
#include <utl/Singleton.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

// Counts runs of the Counted constructor; atomic because several threads could be in it at once if
// the single construction failed to hold.
std::atomic<int> gConstructions{0};

// Passes itself to the base template, and the friend declaration lets that base reach the private
// constructor and destructor.
class Counted : public utl::Singleton<Counted> {
 private:
  Counted()
  {
    ++gConstructions;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // widen the race window
  }
  ~Counted() = default;
  friend class utl::Singleton<Counted>;
};

class Leaked : public utl::LeakingSingleton<Leaked> {
 private:
  Leaked() = default;
  ~Leaked() = default;
  friend class utl::LeakingSingleton<Leaked>;
};

TEST(Singleton, ConcurrentFirstCallsBuildOneInstance)
{
  std::vector<std::thread> threads;
  std::vector<const Counted*> seen(8);
  // Each thread writes only its own slot of a vector that already has its full size, so no lock is
  // needed.
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = &Counted::GetInstance(); });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(gConstructions, 1);
  // Eight equal pointers collapse to one set element.
  EXPECT_EQ(std::set<const Counted*>(seen.begin(), seen.end()).size(), 1u);
}

TEST(LeakingSingleton, ReturnsTheSameInstance)
{
  EXPECT_EQ(&Leaked::GetInstance(), &Leaked::GetInstance());
}

}  // namespace
