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

#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace rootio {

class Writer {
 public:
  /// ROOT's compression settings: 100 * algorithm + level.
  static constexpr int kUncompressed = 0;
  static constexpr int kZlib = 101;

  /// Creates (or truncates) `path`. `compression` is a ROOT setting: 0 for
  /// none, 1..9 or 101..109 for zlib at that level, and for tests of readers
  /// also 201..209 (LZMA), 401..409 (LZ4), 501..509 (zstd). Throws
  /// rootio::Error if the file cannot be created, std::invalid_argument for an
  /// unknown setting.
  explicit Writer(const std::string& path, int compression = kZlib);
  /// Closes the file if Close was not called; errors are then lost, so call Close.
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  /// Writes the histogram under its name (a TH1F read from a file is written
  /// as TH1D). Throws rootio::Error after Close or on a write failure.
  void Write(const Hist1D& hist);
  void Write(const Hist2D& hist);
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
  };
  /// Appends a record: key header and (compressed) payload. Returns its key.
  KeyRecord WriteRecord(const std::string& className, const std::string& name, const std::string& title, int cycle,
                        const std::vector<std::uint8_t>& payload, int compression, std::int64_t seekPdir);
  std::vector<std::uint8_t> KeyHeader(const KeyRecord& key, std::int64_t seekPdir) const;
  template <class H>
  void WriteHistogram(const H& hist, const char* className);
  void Append(const std::vector<std::uint8_t>& bytes);
  std::vector<std::uint8_t> DirectoryRecord(std::int64_t seekKeys, std::int32_t nbytesKeys) const;

  std::string fPath;
  std::string fFileName;
  int fCompression;
  std::ofstream fOut;
  std::int64_t fEnd = 0;
  std::uint32_t fDatime = 0;
  std::uint8_t fUUID[16] = {};
  std::int32_t fNbytesName = 0;
  std::int32_t fTopKeylen = 0;
  std::vector<KeyRecord> fKeys;
  bool fHas1D = false;
  bool fHas2D = false;
  bool fClosed = false;
};

}  // namespace rootio

#endif
