// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_FILE_H
#define ROOTIO_FILE_H

// A ROOT file opened read-only, without ROOT: the file header, directories
// and subdirectories, key cycles, payloads stored plain or compressed (zlib,
// LZMA, LZ4, zstd), and the histograms TH1D/TH1F/TH2D/TH2F of every class
// version ROOT 5, ROOT 6 and Geant4's writer store. Objects of other classes
// are listed but not decoded.
//
// Every offset and size read from the file is checked against the file's
// real size before it is used; a truncated, corrupt or hostile file gives a
// rootio::Error saying what and where, never a crash or a silently wrong
// number. A list of keys is refused if it unpacks to more bytes than the
// whole file has (its entries repeat headers of records in the file), so
// the keys held in memory cost at most about ten times the file's size.
// Reads use pread, so one File may serve several threads at once; each
// thread reads records and unpacks payloads into buffers of its own, kept
// from one record to the next (a buffer that grew past 64 MiB is given back
// after its record).

#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>
#include <RootIO/Key.h>
#include <RootIO/StreamerInfo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace rootio {

class ScratchBuffer;

class File {
 public:
  /// Opens `path` read-only and reads its header, top directory and keys.
  /// Throws rootio::Error if it cannot be opened or is not a readable ROOT file.
  static std::unique_ptr<File> Open(const std::string& path);
  /// The same for the bytes of a file held in memory (`name` is used in
  /// messages); for data received over the network and for fuzzing.
  static std::unique_ptr<File> OpenBuffer(std::vector<std::uint8_t> bytes, const std::string& name);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  /// The object `name` decoded as T (Hist1D: TH1D or TH1F; Hist2D: TH2D or
  /// TH2F). `name` may be "dir/sub/name" and may end in ";cycle"; without a
  /// cycle, or with one that is not a number ("h;"), the highest one is taken,
  /// as ROOT does; "h;0", "h;*" and cycles past 32766 match no key. Returns nullptr when there is no such
  /// key; throws rootio::Error when the key is of a class T cannot hold or
  /// its record cannot be decoded.
  template <class T>
  std::unique_ptr<T> Get(const std::string& name) const;

  /// Keys of `directory` in file order: "" (the default) for the top
  /// directory, "dir" or "dir/sub" for subdirectories. The StreamerInfo record
  /// is not among them (see GetStreamerInfoKey). Returned by value, so that
  /// `for (auto& key : File::Open(path)->GetListOfKeys())` is safe. Throws
  /// rootio::Error if `directory` is not a directory of the file.
  std::vector<Key> GetListOfKeys(const std::string& directory = "") const;
  /// Keys of the subdirectory whose key is `directory` (one of a list of
  /// keys of this file), without walking the path from the top again.
  std::vector<Key> GetListOfKeys(const Key& directory) const;
  /// The key `name` ("dir/name;cycle" as for Get), if there is one.
  std::optional<Key> FindKey(const std::string& name) const;
  /// The uncompressed payload of the record of `key`.
  std::vector<std::uint8_t> ReadPayload(const Key& key) const;

  /// True when the header points at a StreamerInfo list (every file ROOT closed has one).
  bool HasStreamerInfo() const { return fSeekInfo > 0; }
  /// The key of the StreamerInfo list (at fSeekInfo); throws rootio::Error if there is none.
  Key GetStreamerInfoKey() const;
  /// The TStreamerInfo records of the file; `entries`, when given, receives
  /// the number of entries of the list (schema-rule lists included).
  std::vector<StreamerInfo> GetStreamerInfos(int* entries = nullptr) const;

  /// The path given to Open.
  const std::string& GetName() const { return fPath; }
  /// fVersion of the header, without the 1000000 of large files.
  int GetVersion() const { return fVersion; }
  bool IsLarge() const { return fLarge; }
  /// fCompress: 100 * algorithm + level (1..9 alone: zlib).
  int GetCompressionSettings() const { return fCompress; }
  /// fEND: first byte past the last record.
  std::int64_t GetEND() const { return fEnd; }
  /// Bytes in the file.
  std::int64_t GetSize() const { return fSize; }

 private:
  File(const std::string& path, int descriptor);
  void ReadHeader();
  std::vector<std::uint8_t> ReadAt(std::int64_t offset, std::int64_t size, const char* what) const;
  /// The same bytes in the file's own buffer or read into `buffer`; valid
  /// until `buffer` is next used.
  const std::uint8_t* ReadAt(std::int64_t offset, std::int64_t size, const char* what, ScratchBuffer& buffer) const;
  /// The uncompressed payload of the record of `key`, in the calling
  /// thread's scratch buffers: valid until it reads the next record.
  struct PayloadBytes {
    const std::uint8_t* fData;
    std::size_t fSize;
  };
  PayloadBytes ReadPayloadBytes(const Key& key) const;
  std::vector<Key> ReadKeysList(std::int64_t seekKeys, std::int32_t nbytesKeys) const;
  std::vector<Key> ReadDirectoryKeys(const Key& directory) const;
  Key ReadKeyAt(std::int64_t offset, const char* what) const;
  /// Key of `path`, its name and cycle parsed; nullopt when absent.
  std::optional<Key> Resolve(const std::string& path) const;

  std::string fPath;
  int fDescriptor = -1;
  std::vector<std::uint8_t> fBuffer;
  std::int64_t fSize = 0;
  int fVersion = 0;
  bool fLarge = false;
  std::int32_t fBegin = 0;
  std::int64_t fEnd = 0;
  std::int32_t fNbytesName = 0;
  int fCompress = 0;
  std::int64_t fSeekInfo = 0;
  std::int32_t fNbytesInfo = 0;
  std::vector<Key> fKeys;
  /// Positions in fKeys by name: looking up each of many keys stays linear overall.
  std::unordered_multimap<std::string, std::size_t> fIndex;
};

template <>
std::unique_ptr<Hist1D> File::Get<Hist1D>(const std::string& name) const;
template <>
std::unique_ptr<Hist2D> File::Get<Hist2D>(const std::string& name) const;

}  // namespace rootio

#endif
