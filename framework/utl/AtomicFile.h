// SPDX-License-Identifier: BSD-3-Clause
#ifndef UTL_ATOMICFILE_H
#define UTL_ATOMICFILE_H

// Writing files so that a kill, a full disk or a late error at any moment
// leaves either the complete old file or the complete new one. A file is
// written as a temporary beside its final place (same folder, so the rename
// cannot cross file systems), synced, renamed over the old file, and the
// folder is synced. A set of files is written into a fresh folder beside the
// old one and exchanged with it in one step. Temporaries are named
// ".<name>.tmp-<pid>-<random>" and ".<name>.new-<pid>-<random>"; those of
// processes that no longer run are removed when the next writer of the same
// name starts.

#include <cstddef>
#include <cstdio>
#include <string>

namespace utl {

/// One output file written atomically. Failures throw std::system_error
/// whose message names the path; the temporary is then removed and the old
/// file stays as it was.
///
///   utl::AtomicFile out(path);
///   std::fprintf(out.GetStream(), ...);   // or out.Write(text), or pwrite on GetDescriptor()
///   out.Commit();                         // the new file is in place only after this returns
class AtomicFile {
 public:
  /// Creates the temporary beside `path` (a symbolic link is followed, so
  /// the file it points to is replaced, not the link). The new file gets the
  /// old file's permissions, else 0666 less the umask. A `path` that is a
  /// device or a FIFO (/dev/null, /dev/stdout) is written to directly, never
  /// replaced; a folder is refused.
  explicit AtomicFile(const std::string& path);
  /// Removes the temporary if Commit was not called (or failed).
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// The temporary's descriptor, for positioned writes; it stays owned here.
  int GetDescriptor() const { return fDescriptor; }
  /// A stdio stream on the temporary, made on the first call; owned here.
  /// Use either the stream or the descriptor, not both.
  std::FILE* GetStream();
  /// Appends `size` bytes at the descriptor's position; after a failure
  /// every later write fails too.
  void Write(const void* data, std::size_t size);
  void Write(const std::string& text) { Write(text.data(), text.size()); }

  /// Flushes and syncs the temporary, renames it over the file and syncs the
  /// folder. Throws std::system_error (e.g. "cannot write PATH: No space left
  /// on device") if any step fails.
  void Commit();

  /// The file that Commit replaces.
  const std::string& GetPath() const { return fPath; }
  const std::string& GetTemporaryPath() const { return fTemporary; }

 private:
  void Discard() noexcept;

  std::string fPath;
  std::string fTemporary;
  int fDescriptor = -1;
  std::FILE* fStream = nullptr;
  int fWriteError = 0;   // errno of the first failed write
  bool fDirect = false;  // writing straight into a device or FIFO
};

/// A fresh empty folder beside `target` (in its parent folder, 0777 less the
/// umask), for ReplaceFolder. Removes the stale temporaries of `target` first.
/// Throws std::system_error if the folder cannot be made.
std::string MakeFolderBeside(const std::string& target);

/// Puts the complete folder `fresh` (made by MakeFolderBeside and filled;
/// its files need not be synced one by one, the file system is synced
/// first) in the place of `target` in one step and removes the old folder: no reader
/// ever sees a mix of old and new files. Entries of the old folder that
/// `fresh` does not have are kept (linked, or copied). A `target` that does
/// not exist yet is simply created; a symbolic link is followed. Throws
/// std::system_error if `target` is not a folder or the exchange fails;
/// `target` is then unchanged.
void ReplaceFolder(const std::string& fresh, const std::string& target);

/// Removes `folder` and everything in it; errors are ignored (for temporaries).
void RemoveFolder(const std::string& folder) noexcept;

/// Writes all `size` bytes of `data` to `descriptor`, again after a signal
/// interrupts a write. Returns the bytes written: fewer than `size` only
/// after an error, whose errno is left set (EIO where a write took nothing).
std::size_t WriteAll(int descriptor, const void* data, std::size_t size);

}  // namespace utl

#endif
