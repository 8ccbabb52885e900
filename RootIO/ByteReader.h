// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_BYTEREADER_H
#define ROOTIO_BYTEREADER_H

// Bounds-checked reading of the big-endian values of a ROOT record, and of
// the byte-count/version words and class tags of streamed objects. Every
// read that would pass the end of the buffer throws rootio::Error naming the
// file and the offset; nothing is ever read outside the buffer.
// Internal to the ROOT-file layer (not installed).

#include <RootIO/Error.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rootio {

class ByteReader {
 public:
  /// Reads `size` bytes at `data`. When `inFile` is true the bytes are the
  /// file's own bytes starting at offset `base`; otherwise they are a
  /// decompressed payload of the record at file offset `base`, and errors give
  /// that offset plus the position inside the payload.
  ByteReader(const std::uint8_t* data, std::size_t size, const std::string& file, std::int64_t base, bool inFile,
             std::string what);

  std::size_t GetPos() const { return fPos; }
  std::size_t GetSize() const { return fSize; }
  std::size_t Remaining() const { return fSize - fPos; }
  void SetPos(std::size_t pos);
  void Skip(std::size_t n);

  // The fixed-size reads are inline: a histogram's header is hundreds of
  // them.
  std::uint8_t U8()
  {
    Need(1, "uint8");
    return fData[fPos++];
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint16_t U16()
  {
    Need(2, "int16");
    const std::uint16_t v = static_cast<std::uint16_t>((fData[fPos] << 8) | fData[fPos + 1]);
    fPos += 2;
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint32_t U32()
  {
    Need(4, "int32");
    const std::uint32_t v = (std::uint32_t(fData[fPos]) << 24) | (std::uint32_t(fData[fPos + 1]) << 16) |
                            (std::uint32_t(fData[fPos + 2]) << 8) | std::uint32_t(fData[fPos + 3]);
    fPos += 4;
    return v;
  }
  std::int64_t I64()
  {
    const std::uint64_t high = U32();
    const std::uint64_t low = U32();
    return static_cast<std::int64_t>((high << 32) | low);
  }
  float F32();
  double F64();
  /// A TString: one length byte, 255 announcing an int32 length.
  std::string String();
  /// A NUL-terminated name (class names in class tags).
  std::string CString(std::size_t maxLength = 256);
  /// `n` values, after checking that they are all in the buffer.
  std::vector<double> F64Array(std::size_t n);
  std::vector<double> F32ArrayAsDouble(std::size_t n);
  /// An int32 count that must be >= 0 and whose `elementSize`-byte elements
  /// must fit in what is left of the buffer.
  std::size_t Count(std::size_t elementSize, const char* what);

  /// Version word of a streamed class: byte count (when its 0x40000000 bit is
  /// set) and int16 version. `end` is the position past the class's bytes,
  /// or 0 when no byte count was written.
  struct Version {
    int fVersion = 0;
    std::size_t fEnd = 0;
  };
  Version ReadVersion(const char* className);
  /// Moves to the end of a class read with ReadVersion; throws if it has no
  /// byte count or the bytes already read pass it.
  void SkipTo(const Version& version, const char* className);

  /// A TObject (version, unique id, bits, and the process id of a referenced object).
  std::uint32_t ReadTObject();

  /// Class tag of an object pointer: returns the class name, "" for a null
  /// pointer; `end` is set past the object. References to earlier objects
  /// in the buffer are not followed (they give "" with end at the tag).
  std::string ReadObjectTag(std::size_t& end);
  /// Offset added to positions in class tags (the key length of the record).
  void SetTagOffset(std::int64_t offset) { fTagOffset = offset; }

  [[noreturn]] void Fail(const std::string& what) const;

 private:
  void Need(const std::size_t n, const char* what)
  {
    if (n > fSize - fPos)
      FailShort(n, what);
  }
  [[noreturn]] void FailShort(std::size_t n, const char* what) const;

  const std::uint8_t* fData;
  std::size_t fSize;
  std::size_t fPos = 0;
  std::string fFile;
  std::int64_t fBase;
  bool fInFile;
  std::string fWhat;
  std::int64_t fTagOffset = 0;
  std::map<std::uint32_t, std::string> fClassTags;
};

}  // namespace rootio

#endif
