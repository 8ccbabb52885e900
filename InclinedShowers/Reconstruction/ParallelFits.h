#ifndef INCLINEDSHOWERS_RECONSTRUCTION_PARALLELFITS_H
#define INCLINEDSHOWERS_RECONSTRUCTION_PARALLELFITS_H

// The worker team of the batch fits (not installed): fit(i) for every
// i < n on `threads` threads, each worker taking the next index; every
// result and every worker's failure has a slot of its own, and the first
// failure is rethrown once all have stopped.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace tls::detail {

template <class Fit>
void
ForEachInParallel(const std::size_t n, unsigned threads, const Fit& fit)
{
  if (threads == 0)
    threads = std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, n)));
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::vector<std::exception_ptr> failures(threads);
  const auto work = [&](const unsigned worker) {
    try {
      for (std::size_t i = next++; i < n && !failed; i = next++)
        fit(i);
    } catch (...) {
      failures[worker] = std::current_exception();
      failed = true;
    }
  };
  std::vector<std::thread> workers;
  for (unsigned t = 1; t < threads; ++t)
    workers.emplace_back(work, t);
  work(0);
  for (std::thread& worker : workers)
    worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);
}

}  // namespace tls::detail

#endif
