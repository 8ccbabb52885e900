// SPDX-License-Identifier: BSD-3-Clause
#ifndef APPS_ORVANE_PROGRESS_H
#define APPS_ORVANE_PROGRESS_H

// How far a long command is, on standard error when that is a terminal:
// one line rewritten in place, "what: 12/333 (4%), about 20 s left", cleared
// when the work ends or fails. Nothing at all when standard error is a file
// or a pipe, so that logs and tests see only the command's own messages.

#include <chrono>
#include <cstddef>
#include <string>

namespace orvane {

class Progress {
 public:
  /// `what` names the work ("maps"), `total` its steps.
  Progress(std::string what, std::size_t total);
  /// Clears the line (see Clear).
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  /// One more step done; redraws the line at most a few times a second.
  void Step();
  /// Clears the line, before the command writes its closing message.
  void Clear();
  /// Clears the line of the progress being shown, if any, before other
  /// output goes to standard error (the library's messages), which then
  /// starts on a line of its own; that progress is drawn again at its next
  /// step. Progress lines are drawn by the main thread only.
  static void ClearForOtherOutput();

  /// The line for `done` of `total` steps after `elapsed` seconds (for tests).
  static std::string Line(const std::string& what, std::size_t done, std::size_t total, double elapsed);

 private:
  std::string fWhat;
  std::size_t fTotal;
  std::size_t fDone = 0;
  bool fShown;
  std::chrono::steady_clock::time_point fStart = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point fLastDrawn{};
};

}  // namespace orvane

#endif
