// SPDX-License-Identifier: BSD-3-Clause
#include <utl/AtomicFile.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

namespace utl {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileTemporary = ".tmp-";
constexpr const char* kFolderTemporary = ".new-";
// The old folder while a file system without an exchange of two names
// moves the new one in with two renames.
constexpr const char* kOldFolder = ".old-";

[[noreturn]] void
Fail(const int error, const std::string& what)
{
  throw std::system_error(error, std::generic_category(), what);
}

// The file a symbolic link points to, so that the file is replaced and the
// link kept; other paths (and dangling links) as they are.
std::string
Resolved(const std::string& path)
{
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
    return path;
  char* const real = ::realpath(path.c_str(), nullptr);
  if (!real)
    return path;
  std::string result(real);
  std::free(real);
  return result;
}

void
Split(const std::string& path, std::string& folder, std::string& name)
{
  const std::size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string
TemporaryName(const std::string& folder, const std::string& name, const char* kind)
{
  static thread_local std::mt19937 engine(std::random_device{}());
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, 'a');
  for (char& c : suffix)
    c = kLetters[std::uniform_int_distribution<int>(0, sizeof kLetters - 2)(engine)];
  return folder + "/." + name + kind + std::to_string(::getpid()) + "-" + suffix;
}

void
SyncFolder(const std::string& folder)
{
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0)
    Fail(errno, "cannot sync the folder " + folder);
  // Some file systems cannot sync a folder; their renames are then as
  // durable as they get.
  const int result = ::fsync(descriptor);
  const int error = errno;
  ::close(descriptor);
  if (result != 0 && error != EINVAL && error != EROFS)
    Fail(error, "cannot sync the folder " + folder);
}

// True for a process id that no process has any more.
bool
IsGone(const long pid)
{
  return pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The pid in "<prefix><pid>-..." if `entry` is such a name, else 0.
long
OwnerOf(const std::string& entry, const std::string& prefix)
{
  if (entry.compare(0, prefix.size(), prefix) != 0)
    return 0;
  const std::size_t dash = entry.find('-', prefix.size());
  if (dash == std::string::npos || dash == prefix.size())
    return 0;
  long pid = 0;
  for (std::size_t k = prefix.size(); k < dash; ++k) {
    if (entry[k] < '0' || entry[k] > '9' || pid > 1L << 40)
      return 0;
    pid = 10 * pid + (entry[k] - '0');
  }
  return pid;
}

// Temporaries of `name` in `folder` whose writer was killed: unfinished
// files and folders go, and an old folder that a kill left moved aside
// goes back if nothing took its place.
void
RemoveStaleTemporaries(const std::string& folder, const std::string& name)
{
  DIR* const listing = ::opendir(folder.c_str());
  if (!listing)
    return;
  std::vector<std::string> stale;
  std::vector<std::string> moved;
  const std::string base = "." + name;
  while (const dirent* const entry = ::readdir(listing)) {
    const std::string entryName = entry->d_name;
    if (entryName.compare(0, base.size(), base) != 0)
      continue;
    if (IsGone(OwnerOf(entryName, base + kFileTemporary)) || IsGone(OwnerOf(entryName, base + kFolderTemporary)))
      stale.push_back(folder + "/" + entryName);
    else if (IsGone(OwnerOf(entryName, base + kOldFolder)))
      moved.push_back(folder + "/" + entryName);
  }
  ::closedir(listing);
  for (const std::string& path : stale)
    RemoveFolder(path);
  const std::string target = folder + "/" + name;
  for (const std::string& path : moved) {
    struct stat status;
    if (::lstat(target.c_str(), &status) != 0 && errno == ENOENT && ::rename(path.c_str(), target.c_str()) == 0)
      continue;
    RemoveFolder(path);
  }
}

}  // namespace

AtomicFile::AtomicFile(const std::string& path) : fPath(Resolved(path))
{
  std::string folder;
  std::string name;
  Split(fPath, folder, name);
  if (name.empty())
    Fail(EISDIR, "cannot write " + path);
  struct stat old;
  const bool exists = ::stat(fPath.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode))
    Fail(EISDIR, "cannot write " + fPath);
  if (exists && !S_ISREG(old.st_mode)) {
    // A device or a FIFO (/dev/null, /dev/stdout, a pipe to a reader) is
    // written to as it is: it has no old contents to keep, and renaming a
    // file over it would put a plain file in its place.
    fDirect = true;
    fDescriptor = ::open(fPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fDescriptor < 0)
      Fail(errno, "cannot write " + fPath);
    return;
  }
  RemoveStaleTemporaries(folder, name);
  const bool keepMode = exists;
  for (int attempt = 0; fDescriptor < 0; ++attempt) {
    fTemporary = TemporaryName(folder, name, kFileTemporary);
    // 0666 before the umask, as for any new file.
    fDescriptor = ::open(fTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fDescriptor < 0 && (errno != EEXIST || attempt == 100))
      Fail(errno, "cannot create a temporary file beside " + fPath);
  }
  if (keepMode)
    ::fchmod(fDescriptor, old.st_mode & 07777);
}

AtomicFile::~AtomicFile()
{
  Discard();
}

void
AtomicFile::Discard() noexcept
{
  if (fStream)
    std::fclose(fStream);
  fStream = nullptr;
  if (fDescriptor >= 0) {
    ::close(fDescriptor);
    if (!fDirect)
      ::unlink(fTemporary.c_str());
  }
  fDescriptor = -1;
}

// The stream writes through Write, so that the first error keeps its errno
// (stdio remembers only that one happened).
std::FILE*
AtomicFile::GetStream()
{
  if (!fStream && fDescriptor >= 0) {
    cookie_io_functions_t functions{};
    functions.write = [](void* self, const char* data, const std::size_t size) -> ssize_t {
      try {
        static_cast<AtomicFile*>(self)->Write(data, size);
        return static_cast<ssize_t>(size);
      } catch (const std::system_error& error) {
        errno = error.code().value();
        return -1;
      }
    };
    fStream = ::fopencookie(this, "w", functions);
    if (!fStream)
      Fail(errno, "cannot write " + fPath);
  }
  return fStream;
}

void
AtomicFile::Write(const void* const data, const std::size_t size)
{
  if (fWriteError != 0)
    Fail(fWriteError, "cannot write " + fPath);
  if (WriteAll(fDescriptor, data, size) < size) {
    fWriteError = errno;
    Fail(fWriteError, "cannot write " + fPath);
  }
}

std::size_t
WriteAll(const int descriptor, const void* const data, const std::size_t size)
{
  const char* const bytes = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(descriptor, bytes + done, size - done);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0) {
      if (written == 0)
        errno = EIO;
      break;
    }
    done += static_cast<std::size_t>(written);
  }
  return done;
}

void
AtomicFile::Commit()
{
  if (fDescriptor < 0)
    Fail(EBADF, "cannot write " + fPath + " (already committed)");
  if (fStream) {
    const bool flushed = std::fflush(fStream) == 0 && !std::ferror(fStream);
    std::fclose(fStream);
    fStream = nullptr;
    if (!flushed)
      Fail(fWriteError ? fWriteError : EIO, "cannot write " + fPath);
  }
  if (fWriteError != 0)
    Fail(fWriteError, "cannot write " + fPath);
  if (fDirect) {
    const int closed = ::close(fDescriptor);
    fDescriptor = -1;
    if (closed != 0)
      Fail(errno, "cannot write " + fPath);
    return;
  }
  if (::fsync(fDescriptor) != 0)
    Fail(errno, "cannot write " + fPath);
  const int closed = ::close(fDescriptor);
  const int error = errno;
  fDescriptor = -1;
  if (closed != 0) {
    ::unlink(fTemporary.c_str());
    Fail(error, "cannot write " + fPath);
  }
  if (::rename(fTemporary.c_str(), fPath.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(fTemporary.c_str());
    Fail(renameError, "cannot replace " + fPath);
  }
  std::string folder;
  std::string name;
  Split(fPath, folder, name);
  SyncFolder(folder);
}

std::string
MakeFolderBeside(const std::string& target)
{
  std::string folder;
  std::string name;
  Split(Resolved(target), folder, name);
  if (name.empty())
    Fail(EINVAL, "cannot make a folder beside " + target);
  RemoveStaleTemporaries(folder, name);
  for (int attempt = 0;; ++attempt) {
    const std::string fresh = TemporaryName(folder, name, kFolderTemporary);
    if (::mkdir(fresh.c_str(), 0777) == 0)
      return fresh;
    if (errno != EEXIST || attempt == 100)
      Fail(errno, "cannot make a folder beside " + target);
  }
}

void
ReplaceFolder(const std::string& fresh, const std::string& target)
{
  const std::string place = Resolved(target);
  std::string folder;
  std::string name;
  Split(place, folder, name);

  std::error_code error;
  struct stat status;
  if (::stat(place.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
    Fail(ENOTDIR, "cannot put the new folder in place of " + place);
  if (fs::is_directory(place, error)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(place, error)) {
      const fs::path copy = fs::path(fresh) / entry.path().filename();
      if (fs::exists(fs::symlink_status(copy, error)))
        continue;
      std::error_code linkError;
      fs::copy(entry.path(), copy,
               fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks,
               linkError);
      if (linkError) {
        std::error_code copyError;
        fs::remove_all(copy, copyError);
        fs::copy(entry.path(), copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, copyError);
        if (copyError)
          Fail(copyError.value(), "cannot keep " + entry.path().string() + " in the new " + place);
      }
    }
  }
  // One sync of the file system for every file of the set and their names:
  // far cheaper than syncing hundreds of files one by one.
  const int descriptor = ::open(fresh.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0 || ::syncfs(descriptor) != 0) {
    const int syncError = errno;
    if (descriptor >= 0)
      ::close(descriptor);
    Fail(syncError, "cannot sync the new folder " + fresh);
  }
  ::close(descriptor);

  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) {
    SyncFolder(folder);
    RemoveFolder(fresh);  // now the old folder
    return;
  }
  const int exchangeError = errno;
  if (exchangeError == ENOENT) {
    if (::rename(fresh.c_str(), place.c_str()) != 0)
      Fail(errno, "cannot put the new folder in place of " + place);
    SyncFolder(folder);
    return;
  }
  if (exchangeError != EINVAL && exchangeError != ENOSYS && exchangeError != EOPNOTSUPP)
    Fail(exchangeError, "cannot put the new folder in place of " + place);
  // No exchange on this file system: two renames. A kill between them leaves
  // no folder at `place` (never a mixed one); the next writer of the name
  // moves the old folder back.
  const std::string old = TemporaryName(folder, name, kOldFolder);
  if (::rename(place.c_str(), old.c_str()) != 0)
    Fail(errno, "cannot put the new folder in place of " + place);
  if (::rename(fresh.c_str(), place.c_str()) != 0) {
    const int renameError = errno;
    ::rename(old.c_str(), place.c_str());
    Fail(renameError, "cannot put the new folder in place of " + place);
  }
  SyncFolder(folder);
  RemoveFolder(old);
}

void
RemoveFolder(const std::string& folder) noexcept
{
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace utl
