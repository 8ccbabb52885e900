// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_COMMON_CHILDPROCESS_H
#define TESTS_COMMON_CHILDPROCESS_H

// Work done in a forked child, for what a test process must not suffer
// itself: kill tests (the child writes and is killed with SIGKILL after a
// given time, so that the test can check what the writing left at that
// moment) and resource limits. The child never returns into the test
// framework.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace orvane::test {

/// Forks a child whose standard output and error go to /dev/null, which runs
/// `work` and exits with status 0; its process id, or -1.
inline pid_t
ForkQuietChild(const std::function<void()>& work)
{
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr))
      ::_exit(2);
    work();
    ::_exit(0);
  }
  return child;
}

/// Runs `work` in a child whose standard output and error go to /dev/null,
/// and kills it after `delay` microseconds (or reaps it if it ended).
inline void
KillDuring(const std::function<void()>& work, const useconds_t delay)
{
  const pid_t child = ForkQuietChild(work);
  ASSERT_GE(child, 0);
  ::usleep(delay);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

/// The `k`-th of `kills` moments spread evenly over `span` microseconds.
inline useconds_t
KillMoment(const int k, const int kills, const double span)
{
  return static_cast<useconds_t>(span * (k + 0.5) / kills);
}

/// Kill test of a writer: `write(1)` and then `write(0)` make two versions of
/// its output, and `state()` captures what is there after each. Then, `kills`
/// times, a child that writes the two versions in turn is killed at a moment
/// spread over about one and a half runs; after each kill the state must be
/// that of one of the two versions.
template <class State>
void
ExpectOldOrNewAfterKills(const std::function<int(int version)>& write, const std::function<State()>& state,
                         const int kills)
{
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(write(1), 0);
  const State second = state();
  ASSERT_EQ(write(0), 0);
  const State first = state();
  ASSERT_FALSE(first == second);
  const double run = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / 2;
  for (int k = 0; k < kills; ++k) {
    KillDuring(
        [&] {
          for (int n = 0;; ++n)
            write(n % 2);
        },
        KillMoment(k, kills, 1.5 * run));
    const State now = state();
    ASSERT_TRUE(now == first || now == second) << "kill " << k << " of " << kills;
  }
}

/// Runs `work` in a child under a file-size limit of `bytes` (ulimit -f),
/// its standard error sent to the file `errors`; the child's exit status
/// (work's return value), or -1 if it did not exit.
inline int
RunWithFileSizeLimit(const std::function<int()>& work, const rlim_t bytes, const std::string& errors)
{
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0)
    return -1;
  if (child == 0) {
    if (!std::freopen(errors.c_str(), "w", stderr) || !std::freopen("/dev/null", "w", stdout))
      ::_exit(100);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int status = work();
    std::fflush(nullptr);
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orvane::test

#endif
