// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_WRITER_H
#define ROOTIO_WRITER_H

// Writes histograms to a new ROOT file that ROOT and JSROOT read: TH1D and
// TH2D records at ROOT 6's class versions, the StreamerInfo records of every
// class they use, the keys list and the free-segments record, as ROOT 6.24
// lays them out. Used to make model data fixtures and example data.
//
//   rootio::Writer out("signal.root");        // zlib level 1, as ROOT 6
//   out.Write(hist);                           // a second Write of a name adds cycle 2
//   out.Close();                               // throws if the file cannot be completed
//
// The file is written as a temporary beside `path` and takes its place only
// when Close succeeds, so a failure or a kill at any moment keeps the old
// file whole.

#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace utl {
class AtomicFile;
}

namespace rootio {

class ByteWriter;

class Writer {
 public:
  /// ROOT's compression settings: 100 * algorithm + level.
  static constexpr int kUncompressed = 0;
  static constexpr int kZlib = 101;

  /// Creates (or truncates) `path`. `compression` is a ROOT setting: 0 for
  /// none, 1..9 or 101..109 for zlib at that level, and for tests of readers
  /// also 201..209 (LZMA), 401..409 (LZ4), 501..509 (zstd). Throws
  /// rootio::Error if the file cannot be created, std::invalid_argument for an
  /// unknown setting. `largeFormat` writes 64-bit offsets, as ROOT does for
  /// files past 2 GiB: needed for such files, readable by any reader for
  /// smaller ones; without it a file may not pass 2 GiB.
  explicit Writer(const std::string& path, int compression = kZlib, bool largeFormat = false);
  /// Closes the file if Close was not called (errors are then lost, so call
  /// Close), unless the Writer is destroyed by an exception: then the
  /// unfinished file is dropped and an old file at `path` stays.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  /// Writes the histogram under its name (a TH1F read from a file is written
  /// as TH1D) in `directory`: "" for the top, "dir" or "dir/sub" for
  /// subdirectories, made on first use. Throws rootio::Error after Close or
  /// on a write failure, std::invalid_argument for an empty directory name, a
  /// name that is empty or holds '/', ';' or a null byte (a directory name: ';'
  /// or a null byte), a directory nested more than kMaxDirectoryDepth deep, or
  /// a 32768th cycle.
  void Write(const Hist1D& hist, const std::string& directory = "");
  void Write(const Hist2D& hist, const std::string& directory = "");
  /// Writes the keys list, StreamerInfo and header; the file is complete
  /// only after this returns. A second call does nothing.
  void Close();

 private:
  struct KeyRecord {
    std::string fClassName;
    std::string fName;
    std::string fTitle;
    int fCycle;
    std::int32_t fNbytes;
    std::int32_t fObjlen;
    std::int32_t fKeylen;
    std::int64_t fSeekKey;
    std::int64_t fSeekPdir;
  };
  struct Directory {
    std::string fPath;      // "dir/sub"
    std::int64_t fSeekDir;  // offset of its key
    std::int32_t fKeylen;
    std::int64_t fSeekParent;
    std::vector<KeyRecord> fKeys;
  };
  /// The directory `path` ("" for the top), made (with its parents) if new.
  std::vector<KeyRecord>& KeysOf(const std::string& path, std::int64_t& seekDir);
  void WriteAt(std::int64_t offset, const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> SubdirectoryRecord(const Directory& directory, std::int64_t seekKeys,
                                               std::int32_t nbytesKeys) const;
  /// Appends a record: key header and (compressed) payload. Returns its key.
  KeyRecord WriteRecord(const std::string& className, const std::string& name, const std::string& title, int cycle,
                        const std::vector<std::uint8_t>& payload, int compression, std::int64_t seekPdir);
  std::vector<std::uint8_t> KeyHeader(const KeyRecord& key, std::int64_t seekPdir) const;
  template <class H>
  void WriteHistogram(const H& hist, const char* className, const std::string& directory);
  void Append(const std::vector<std::uint8_t>& bytes);
  /// An offset, 32- or 64-bit by the format.
  void Seek(ByteWriter& out, std::int64_t offset) const;
  std::vector<std::uint8_t> DirectoryRecord(std::int64_t seekKeys, std::int32_t nbytesKeys) const;
  // The stages of Close, in the order it runs them.
  std::vector<std::uint8_t> KeysList(const std::vector<KeyRecord>& keys) const;
  KeyRecord WriteKeysList(const std::string& className, const std::string& name, const std::string& title,
                          const std::vector<KeyRecord>& keys, std::int64_t seekPdir);
  void WriteSubdirectoryKeys();
  KeyRecord WriteStreamerInfo();
  KeyRecord WriteFreeSegments();
  /// The header and, at kBegin, the top directory's key and record.
  std::vector<std::uint8_t> FileStart(const KeyRecord& keysKey, const KeyRecord& infoKey,
                                      const KeyRecord& freeKey) const;
  void Commit();

  std::string fPath;
  std::string fFileName;
  int fCompression;
  bool fLarge;
  std::unique_ptr<utl::AtomicFile> fOut;  // null once closed
  int fUncaughtAtStart = std::uncaught_exceptions();
  std::int64_t fEnd = 0;
  std::uint32_t fDatime = 0;
  std::uint8_t fUUID[16] = {};
  std::int32_t fNbytesName = 0;
  std::int32_t fTopKeylen = 0;
  std::vector<KeyRecord> fKeys;
  std::deque<Directory> fDirectories;  // a deque: references to it stay valid as it grows
  // By full path ("dir/sub/name"): the directory made there, or the highest
  // cycle of a histogram (kDirectoryCycle for a directory), so that each
  // Write looks names up in constant time whatever the number of keys.
  static constexpr int kDirectoryCycle = 0;
  std::unordered_map<std::string, Directory*> fDirectoryIndex;
  std::unordered_map<std::string, int> fCycles;
  bool fHas1D = false;
  bool fHas2D = false;
  bool fClosed = false;
};

}  // namespace rootio

#endif
