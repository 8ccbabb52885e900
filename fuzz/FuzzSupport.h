// SPDX-License-Identifier: BSD-3-Clause
#ifndef FUZZ_FUZZSUPPORT_H
#define FUZZ_FUZZSUPPORT_H

// What the targets that hand their input to a reader of files share: a
// scratch folder, in memory where the machine has one (the readers take
// paths, and writing each input to a disk would slow a run many times over),
// and the writing of one input.

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::fuzz {

/// A fresh folder named after `name`, under /dev/shm if there is one,
/// removed when the process ends normally.
inline std::string
ScratchFolder(const std::string& name)
{
  struct Folders {
    std::vector<std::string> fPaths;
    pid_t fOwner = ::getpid();
    ~Folders()
    {
      std::error_code ignored;
      if (::getpid() == fOwner)
        for (const std::string& path : fPaths)
          std::filesystem::remove_all(path, ignored);
    }
  };
  static Folders folders;
  const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // libFuzzer ends its runs without the destructors: the folders of runs
  // whose process is gone are removed here.
  const std::string prefix = "orvane-fuzz-" + name + "-";
  std::error_code ignored;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(base, ignored)) {
    const std::string entryName = entry.path().filename().string();
    if (entryName.compare(0, prefix.size(), prefix) != 0)
      continue;
    const long pid = std::atol(entryName.c_str() + prefix.size());
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove_all(entry.path(), ignored);
  }
  std::string pattern = base + "/" + prefix + std::to_string(::getpid()) + "-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    std::abort();
  folders.fPaths.push_back(pattern);
  return pattern;
}

/// Writes the input to `path`; a failure ends the run (it is no finding).
inline void
WriteInput(const std::string& path, const std::uint8_t* data, const std::size_t size)
{
  std::FILE* const file = std::fopen(path.c_str(), "wb");
  if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
    std::abort();
}

}  // namespace orvane::fuzz

#endif
