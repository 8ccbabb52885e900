// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_BYTEWRITER_H
#define ROOTIO_BYTEWRITER_H

// Big-endian writing of ROOT records and streamed objects: values, TStrings,
// byte-count/version words filled in when the class is complete, and class
// tags that name a class once per buffer and refer back to it afterwards.
// Internal to the ROOT-file layer (not installed).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace rootio {

class ByteWriter {
 public:
  /// `tagOffset`: what positions in class tags are counted from (the key length
  /// of the record the buffer will be the payload of).
  explicit ByteWriter(std::int64_t tagOffset = 0) : fTagOffset(tagOffset) {}

  const std::vector<std::uint8_t>& GetBytes() const { return fBytes; }
  std::vector<std::uint8_t>& GetBytes() { return fBytes; }
  std::size_t GetPos() const { return fBytes.size(); }

  void U8(std::uint8_t v) { fBytes.push_back(v); }
  void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
  void U16(std::uint16_t v);
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U32(std::uint32_t v);
  void I64(std::int64_t v);
  void F32(float v);
  void F64(double v);
  void String(const std::string& s);
  /// A TArrayD: int32 count, then the values.
  void ArrayD(const std::vector<double>& values);
  void Bytes(const std::uint8_t* data, std::size_t n) { fBytes.insert(fBytes.end(), data, data + n); }
  /// Overwrites 4 bytes at `pos` (a seek or size known only later).
  void PatchU32(std::size_t pos, std::uint32_t v);

  /// Starts a class: a byte-count placeholder and the version. Returns the
  /// position to give to EndClass.
  std::size_t BeginClass(std::int16_t version);
  void EndClass(std::size_t start);
  /// A TObject with these bits (no byte count, as ROOT writes it).
  void TObject(std::uint32_t bits);
  /// Starts an object written through a pointer: byte count and class tag.
  std::size_t BeginObject(const std::string& className);
  void EndObject(std::size_t start) { EndClass(start); }

 private:
  std::vector<std::uint8_t> fBytes;
  std::int64_t fTagOffset;
  std::map<std::string, std::uint32_t> fClassTags;
};

}  // namespace rootio

#endif
