// SPDX-License-Identifier: BSD-3-Clause
// Input files are opened without blocking and refused at once unless they
// are regular files; the reason names what the path is.

#include <utl/RegularFile.h>

#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using orvane::test::TemporaryDirectory;

TEST(OpenRegularFile, ReadsARegularFileAndOneBehindALink)
{
  TemporaryDirectory dir;
  const std::string file = dir.Write("data.txt", "12 34\n");
  fs::create_symlink(file, dir.GetPath() / "link.txt");
  // Both paths lead to the same contents, so a link is judged by its target and not refused for
  // being a link.
  for (const std::string& path : {file, (dir.GetPath() / "link.txt").string()}) {
    std::string reason;
    std::FILE* const stream = utl::OpenRegularFileStream(path, reason);
    // An assertion, as reading from a null stream would crash the test.
    ASSERT_NE(stream, nullptr) << path << ": " << reason;
    int a = 0, b = 0;
    EXPECT_EQ(std::fscanf(stream, "%d %d", &a, &b), 2);
    EXPECT_EQ(a + b, 46);
    // The stream belongs to the caller, who closes it.
    std::fclose(stream);
  }
}

TEST(OpenRegularFile, RefusesSpecialFilesAtOnceSayingWhatTheyAre)
{
  TemporaryDirectory dir;
  const std::string fifo = (dir.GetPath() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(dir.GetPath() / "folder");
  // Three existing paths of the wrong type and one missing path. The missing one carries the
  // system's own error text, while the others name the type that was found.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {fifo, "a FIFO, not a regular file"},  // a blocking open would wait here for a writer
      {(dir.GetPath() / "folder").string(), "a directory, not a regular file"},
      {"/dev/null", "a character device, not a regular file"},
      {(dir.GetPath() / "missing.txt").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    std::string reason;
    // -1 stands for no descriptor, so there is nothing to close; the stream variant signals the
    // same refusal with a null pointer.
    EXPECT_EQ(utl::OpenRegularFile(c.path, reason), -1) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(utl::OpenRegularFileStream(c.path, reason), nullptr) << c.path;
  }
}

}  // namespace
