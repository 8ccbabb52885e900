// SPDX-License-Identifier: BSD-3-Clause
#include "Progress.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>

namespace orvane {

namespace {

// The progress whose line is on the terminal now.
std::atomic<Progress*> gDrawn{nullptr};

}  // namespace

Progress::Progress(std::string what, const std::size_t total) :
  fWhat(std::move(what)), fTotal(total), fShown(::isatty(STDERR_FILENO) == 1)
{}

Progress::~Progress()
{
  Clear();
}

void
Progress::Clear()
{
  Progress* self = this;
  // Takes this progress out of gDrawn only if it is the one there, so clearing one progress leaves
  // the record of another in place.
  gDrawn.compare_exchange_strong(self, nullptr);
  // A zero fLastDrawn means no line is on the terminal, so a second Clear, such as the
  // destructor's after an explicit one, writes nothing.
  if (fShown && fLastDrawn != std::chrono::steady_clock::time_point{}) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  fLastDrawn = {};
}

void
Progress::ClearForOtherOutput()
{
  if (Progress* const drawn = gDrawn.exchange(nullptr))
    drawn->Clear();
}

std::string
Progress::Line(const std::string& what, const std::size_t done, const std::size_t total, const double elapsed)
{
  // A total of 0 counts as complete, which avoids 0/0 and prints 100%.
  const double fraction = total > 0 ? double(done) / double(total) : 1;
  std::string line = what + ": " + std::to_string(done) + "/" + std::to_string(total) + " (" +
                     std::to_string(int(std::floor(100 * fraction))) + "%)";
  if (done > 0 && done < total) {
    // Assumes the remaining steps take as long as the past ones: 30 of 120 steps in 20 s give 20 *
    // 0.75 / 0.25 = 60 s left. The test for done > 0 keeps the divisor from being zero.
    const long left = std::lround(elapsed * (1 - fraction) / fraction);
    line += left < 1     ? std::string(", under a second left")
            : left < 120 ? ", about " + std::to_string(left) + " s left"
                         : ", about " + std::to_string((left + 30) / 60) + " min left";
  }
  return line;
}

void
Progress::Step()
{
  ++fDone;
  if (!fShown)
    return;
  const auto now = std::chrono::steady_clock::now();
  // The last step skips the 250 ms limit, so the line reaches its full count.
  if (fDone < fTotal && now - fLastDrawn < std::chrono::milliseconds(250))
    return;
  fLastDrawn = now;
  const double elapsed = std::chrono::duration<double>(now - fStart).count();
  std::fprintf(stderr, "\r\033[K%s", Line(fWhat, fDone, fTotal, elapsed).c_str());
  std::fflush(stderr);
  gDrawn = this;
}

}  // namespace orvane
