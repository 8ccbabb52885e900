// SPDX-License-Identifier: BSD-3-Clause
// Files and sets of files are replaced whole: a failure or a kill at any
// moment leaves the complete old version or the complete new one, and the
// temporaries of a killed writer are removed by the next one.

#include <utl/AtomicFile.h>

#include <common/ChildProcess.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace {

using orvane::test::ReadFile;

namespace fs = std::filesystem;
using orvane::test::EntryNames;
using orvane::test::KillDuring;
using orvane::test::TemporaryDirectory;

// Generation `n` of a file: recognisable at both ends, long enough that a
// kill often lands inside its writing.
std::string
Generation(const int n)
{
  std::ostringstream text;
  text << "generation " << n << "\n"
       << std::string(256 * 1024, static_cast<char>('a' + n % 26)) << "\nend " << n << "\n";
  return text.str();
}

// True when `text` is one whole generation.
bool
IsWhole(const std::string& text)
{
  int n = -1;
  return std::sscanf(text.c_str(), "generation %d", &n) == 1 && text == Generation(n);
}

// A process that died already: its pid names no process (until reused).
pid_t
DeadPid()
{
  const pid_t child = ::fork();
  if (child == 0)
    ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(AtomicFile, CommitReplacesTheFileAndLeavesNothingElse)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", "old\n");
  {
    utl::AtomicFile out(path);
    std::fprintf(out.GetStream(), "new %d\n", 7);
    EXPECT_EQ(ReadFile(path), "old\n");  // nothing visible before the commit
    out.Commit();
  }
  EXPECT_EQ(ReadFile(path), "new 7\n");
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"table.dat"});
}

TEST(AtomicFile, WithoutCommitTheOldFileStaysAndTheTemporaryGoes)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", "old\n");
  {
    utl::AtomicFile out(path);
    out.Write("half of the new");
  }
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"table.dat"});
}

TEST(AtomicFile, KeepsTheOldPermissionsAndWritesThroughALink)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", "old\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const fs::path link = dir.GetPath() / "link.dat";
  fs::create_symlink(path, link);
  utl::AtomicFile out(link.string());
  out.Write("new\n");
  out.Commit();
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, NewFileGetsTheUsualPermissions)
{
  TemporaryDirectory dir;
  const mode_t mask = ::umask(022);
  {
    utl::AtomicFile out((dir.GetPath() / "new.dat").string());
    out.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(fs::status(dir.GetPath() / "new.dat").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST(AtomicFile, FailuresNameThePathAndKeepTheOldFile)
{
  TemporaryDirectory dir;
  try {
    utl::AtomicFile out((dir.GetPath() / "no-folder" / "table.dat").string());
    FAIL() << "no exception";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("no-folder/table.dat"), std::string::npos) << error.what();
  }
  // A folder in the file's place cannot be replaced by the file.
  fs::create_directory(dir.GetPath() / "table.dat");
  EXPECT_THROW(utl::AtomicFile((dir.GetPath() / "table.dat").string()), std::system_error);
  EXPECT_TRUE(fs::is_directory(dir.GetPath() / "table.dat"));
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"table.dat"});
}

// A device is written to, never replaced by a plain file (which renaming a
// temporary over it would do, for anyone allowed to write its folder).
TEST(AtomicFile, DevicesAreWrittenToDirectly)
{
  {
    utl::AtomicFile out("/dev/null");
    out.Write("nothing");
    out.Commit();
  }
  struct stat status;
  ASSERT_EQ(::stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
  utl::AtomicFile full("/dev/full");
  std::fputs("more than fits", full.GetStream());
  try {
    full.Commit();
    ADD_FAILURE() << "no exception";
  } catch (const std::system_error& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write /dev/full: No space left on device");
  }
  ASSERT_EQ(::stat("/dev/full", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// Under a file-size limit (ulimit -f) with SIGXFSZ ignored, the write fails
// with a message instead of killing the process; the old file stays.
TEST(AtomicFile, FileSizeLimitIsAnErrorAndKeepsTheOldFile)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", "old\n");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    try {
      utl::AtomicFile out(path);
      std::fputs(Generation(1).c_str(), out.GetStream());
      out.Commit();
    } catch (const std::system_error& error) {
      const std::string what = error.what();
      ::_exit(what.find(path) != std::string::npos && what.find("File too large") != std::string::npos ? 3 : 4);
    }
    ::_exit(5);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"table.dat"});
}

TEST(AtomicFile, KillAtAnyMomentLeavesAWholeGenerationAndTheNextWriterTidiesUp)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", Generation(0));
  for (int k = 0; k < 60; ++k) {
    KillDuring(
        [&] {
          for (int n = 1;; ++n) {
            utl::AtomicFile out(path);
            out.Write(Generation(n));
            out.Commit();
          }
        },
        static_cast<useconds_t>(37 * ((k * 7919) % 600)));
    ASSERT_TRUE(IsWhole(ReadFile(path))) << "kill " << k;
  }
  utl::AtomicFile next(path);
  EXPECT_EQ(EntryNames(dir.GetPath()).size(), 2u);  // the file and the new temporary only
}

TEST(AtomicFile, TemporariesOfLivingWritersStay)
{
  TemporaryDirectory dir;
  const std::string path = dir.Write("table.dat", "old\n");
  const std::string dead = ".table.dat.tmp-" + std::to_string(DeadPid()) + "-abcdef";
  const std::string living = ".table.dat.tmp-" + std::to_string(::getppid()) + "-abcdef";
  dir.Write(dead, "stale");
  dir.Write(living, "being written");
  dir.Write(".other.dat.tmp-" + std::to_string(DeadPid()) + "-abcdef", "another file's");
  utl::AtomicFile out(path);
  out.Commit();
  const std::set<std::string> names = EntryNames(dir.GetPath());
  EXPECT_EQ(names.count(dead), 0u);
  EXPECT_EQ(names.count(living), 1u);
  EXPECT_EQ(names.size(), 3u);
}

// Writes generation `n` of a set of three files into a fresh folder and
// puts it in place of `target`.
void
WriteSet(const std::string& target, const int n)
{
  const std::string fresh = utl::MakeFolderBeside(target);
  for (const char* name : {"muon.dat", "electron.dat", "gamma.dat"}) {
    utl::AtomicFile out(fresh + "/" + name);
    out.Write(Generation(n));
    out.Commit();
  }
  utl::ReplaceFolder(fresh, target);
}

// The generation of a whole set, or -1 for a mixed or broken one.
int
SetGeneration(const fs::path& target)
{
  int n = -1;
  for (const char* name : {"muon.dat", "electron.dat", "gamma.dat"}) {
    const std::string text = ReadFile(target / name);
    int m = -2;
    if (!IsWhole(text) || std::sscanf(text.c_str(), "generation %d", &m) != 1 || (n >= 0 && m != n))
      return -1;
    n = m;
  }
  return n;
}

TEST(ReplaceFolder, PutsTheNewSetInPlaceAndKeepsOtherEntries)
{
  TemporaryDirectory dir;
  const fs::path target = dir.GetPath() / "cdffiles-2010";
  WriteSet(target.string(), 1);  // a folder that did not exist
  EXPECT_EQ(SetGeneration(target), 1);
  std::ofstream(target / "README") << "kept";
  fs::create_symlink("muon.dat", target / "latest");
  WriteSet(target.string(), 2);
  EXPECT_EQ(SetGeneration(target), 2);
  EXPECT_EQ(ReadFile(target / "README"), "kept");
  EXPECT_TRUE(fs::is_symlink(target / "latest"));
  EXPECT_EQ(ReadFile(target / "latest"), ReadFile(target / "muon.dat"));
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"cdffiles-2010"});
}

TEST(ReplaceFolder, AFileInTheFoldersPlaceIsKept)
{
  TemporaryDirectory dir;
  const std::string target = dir.Write("cdffiles-2010", "a file, not a folder");
  const std::string fresh = utl::MakeFolderBeside(target);
  EXPECT_THROW(utl::ReplaceFolder(fresh, target), std::system_error);
  EXPECT_EQ(ReadFile(target), "a file, not a folder");
  utl::RemoveFolder(fresh);
}

TEST(ReplaceFolder, ALinkedFolderIsReplacedBehindItsLink)
{
  TemporaryDirectory dir;
  const fs::path real = dir.GetPath() / "tables-v1";
  WriteSet(real.string(), 1);
  const fs::path link = dir.GetPath() / "cdffiles-2010";
  fs::create_directory_symlink(real, link);
  WriteSet(link.string(), 2);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(SetGeneration(real), 2);
}

TEST(ReplaceFolder, KillAtAnyMomentLeavesAWholeSetAndTheNextWriterTidiesUp)
{
  TemporaryDirectory dir;
  const fs::path target = dir.GetPath() / "cdffiles-2010";
  WriteSet(target.string(), 0);
  for (int k = 0; k < 60; ++k) {
    KillDuring(
        [&] {
          for (int n = 1;; ++n)
            WriteSet(target.string(), n);
        },
        static_cast<useconds_t>(53 * ((k * 7919) % 600)));
    ASSERT_GE(SetGeneration(target), 0) << "kill " << k;
  }
  const std::string fresh = utl::MakeFolderBeside(target.string());
  EXPECT_EQ(EntryNames(dir.GetPath()), (std::set<std::string>{"cdffiles-2010", fs::path(fresh).filename().string()}));
}

// Where a file system cannot exchange two names, the old folder is moved
// aside first; a kill before the new one takes its place leaves it aside,
// and the next writer moves it back.
TEST(ReplaceFolder, AnOldFolderLeftAsideIsMovedBack)
{
  TemporaryDirectory dir;
  const fs::path target = dir.GetPath() / "cdffiles-2010";
  WriteSet(target.string(), 4);
  const fs::path aside = dir.GetPath() / (".cdffiles-2010.old-" + std::to_string(DeadPid()) + "-abcdef");
  fs::rename(target, aside);
  utl::RemoveFolder(utl::MakeFolderBeside(target.string()));
  EXPECT_EQ(SetGeneration(target), 4);
  EXPECT_EQ(EntryNames(dir.GetPath()), std::set<std::string>{"cdffiles-2010"});
}

}  // namespace
