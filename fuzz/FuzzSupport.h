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
#include <cstring>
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

/// Reads an input byte by byte for the targets that decode their values
/// from it; past the end every byte is 0.
class ByteInput {
 public:
  ByteInput(const std::uint8_t* data, std::size_t size) : fData(data), fSize(size) {}
  bool Empty() const { return fAt >= fSize; }
  std::uint8_t Byte() { return fAt < fSize ? fData[fAt++] : 0; }
  /// A length byte and as many bytes.
  std::string String()
  {
    std::string text;
    for (std::size_t n = Byte(); n > 0 && !Empty(); --n)
      text += static_cast<char>(Byte());
    return text;
  }
  /// After a byte 255 the next eight bytes as a double (any value: NaN,
  /// infinities, denormals), else `small` of the byte.
  template <class F>
  double Number(F small)
  {
    const std::uint8_t b = Byte();
    if (b != 255)
      return small(b);
    std::uint8_t bytes[8] = {};
    for (std::uint8_t& byte : bytes)
      byte = Byte();
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

 private:
  const std::uint8_t* fData;
  std::size_t fSize;
  std::size_t fAt = 0;
};

}  // namespace orvane::fuzz

#endif
