// SPDX-License-Identifier: BSD-3-Clause
#ifndef TESTS_COMMON_TEMPORARYDIRECTORY_H
#define TESTS_COMMON_TEMPORARYDIRECTORY_H

// A fresh folder for one test's files, removed with everything in it when
// the test ends. Only the process that made it removes it: a death-test
// child that ends through exit() runs the destructors of the parent's
// objects too.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace orvane::test {

class TemporaryDirectory {
 public:
  TemporaryDirectory()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      throw std::runtime_error("cannot create a temporary folder from " + pattern);
    fPath = pattern;
  }
  ~TemporaryDirectory()
  {
    if (getpid() != fOwner)
      return;
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& GetPath() const { return fPath; }

  /// Writes `content` to the file `name` in the folder; returns its path.
  std::string Write(const std::string& name, const std::string& content) const
  {
    const std::filesystem::path path = fPath / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

 private:
  std::filesystem::path fPath;
  pid_t fOwner = getpid();
};

/// A folder of this test process's own, made on first use and removed when
/// the process ends: test processes that ctest runs side by side never share
/// a file name. Ends with "/".
inline const std::string&
ProcessTemporaryDirectory()
{
  static const TemporaryDirectory folder;
  static const std::string path = folder.GetPath().string() + "/";
  return path;
}

/// The bytes of the file at `path` (empty if there is none).
inline std::string
ReadFile(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The names in `folder`, for checking what a writer left there.
inline std::set<std::string>
EntryNames(const std::filesystem::path& folder)
{
  std::set<std::string> names;
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

}  // namespace orvane::test

#endif
