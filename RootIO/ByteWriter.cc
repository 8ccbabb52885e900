// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteWriter.h>

#include <cstring>
#include <stdexcept>

namespace rootio {

namespace {
// These values must stay equal to those in ByteReader.cc, or what is written here cannot be read
// back.
constexpr std::uint32_t kByteCountMask = 0x40000000;
constexpr std::uint32_t kClassMask = 0x80000000;
constexpr std::uint32_t kNewClassTag = 0xFFFFFFFF;
constexpr std::int64_t kMapOffset = 2;
}  // namespace

void
ByteWriter::U16(std::uint16_t v)
{
  fBytes.push_back(static_cast<std::uint8_t>(v >> 8));
  fBytes.push_back(static_cast<std::uint8_t>(v));
}

void
ByteWriter::U32(std::uint32_t v)
{
  // Most significant byte first: 0x01020304 is written as 01 02 03 04.
  for (int shift = 24; shift >= 0; shift -= 8)
    fBytes.push_back(static_cast<std::uint8_t>(v >> shift));
}

void
ByteWriter::I64(std::int64_t v)
{
  const auto u = static_cast<std::uint64_t>(v);
  U32(static_cast<std::uint32_t>(u >> 32));
  U32(static_cast<std::uint32_t>(u));
}

void
ByteWriter::F32(float v)
{
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  U32(bits);
}

void
ByteWriter::F64(double v)
{
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  I64(static_cast<std::int64_t>(bits));
}

void
ByteWriter::String(const std::string& s)
{
  // 254 is the longest length kept in one byte, because 255 announces the int32 form.
  if (s.size() < 255) {
    U8(static_cast<std::uint8_t>(s.size()));
  } else {
    if (s.size() > 0x7fffffff)
      throw std::length_error("rootio: string of " + std::to_string(s.size()) + " bytes is too long for a TString");
    U8(255);
    I32(static_cast<std::int32_t>(s.size()));
  }
  fBytes.insert(fBytes.end(), s.begin(), s.end());
}

void
ByteWriter::ArrayD(const std::vector<double>& values)
{
  if (values.size() > 0x7fffffff / 8)
    throw std::length_error("rootio: array of " + std::to_string(values.size()) + " doubles is too long");
  I32(static_cast<std::int32_t>(values.size()));
  const std::size_t at = fBytes.size();
  fBytes.resize(at + 8 * values.size());
  // Taken after the resize, which may move the buffer.
  std::uint8_t* p = fBytes.data() + at;
  for (const double v : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Fills the eight bytes from the last to the first, as the low byte of a big-endian value
    // comes last.
    for (int b = 7; b >= 0; --b, bits >>= 8)
      p[b] = static_cast<std::uint8_t>(bits);
    p += 8;
  }
}

void
ByteWriter::PatchU32(std::size_t pos, std::uint32_t v)
{
  // at() throws if the four bytes are not already in the buffer; patching does not extend it.
  for (int i = 0; i < 4; ++i)
    fBytes.at(pos + i) = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::size_t
ByteWriter::BeginClass(std::int16_t version)
{
  const std::size_t start = fBytes.size();
  // Holds the place of the byte count until EndClass knows it. Classes may nest, as each one keeps
  // its own start.
  U32(0);
  I16(version);
  return start;
}

void
ByteWriter::EndClass(std::size_t start)
{
  // The count leaves out its own four bytes but includes the version: a class with 8 bytes of
  // members gets 2 + 8 = 10.
  const std::size_t count = fBytes.size() - start - 4;
  // Bit 30 is the flag that marks a byte count, so the count itself has to stay below it.
  if (count >= kByteCountMask)
    throw std::length_error("rootio: object of " + std::to_string(count) + " bytes is too large to stream");
  PatchU32(start, static_cast<std::uint32_t>(count) | kByteCountMask);
}

void
ByteWriter::TObject(std::uint32_t bits)
{
  // A version of 1 leaves the count bit of the first word clear, which is how ReadVersion sees
  // that no byte count was written.
  I16(1);
  U32(0);
  U32(bits);
}

std::size_t
ByteWriter::BeginObject(const std::string& className)
{
  const std::size_t start = fBytes.size();
  U32(0);
  const auto known = fClassTags.find(className);
  if (known != fClassTags.end()) {
    U32(known->second | kClassMask);
  } else {
    // Computed before the tag is written, so it is the tag's own position, the same key that
    // ByteReader::ReadObjectTag derives when it meets the tag.
    fClassTags[className] =
        static_cast<std::uint32_t>(fTagOffset + static_cast<std::int64_t>(fBytes.size()) + kMapOffset);
    U32(kNewClassTag);
    fBytes.insert(fBytes.end(), className.begin(), className.end());
    fBytes.push_back(0);
  }
  // This is the position of the count word, which the caller must hand to EndObject once the
  // object is complete.
  return start;
}

}  // namespace rootio
