// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteReader.h>

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace rootio {

namespace {

// Big-endian doubles (the files' order) at `in` into host doubles at `out`.
void
SwapDoubles(const std::uint8_t* in, std::size_t n, double* out)
{
  for (std::size_t i = 0; i < n; ++i, in += 8) {
    std::uint64_t bits;
    // Copied with memcpy because the input may start at any byte, not just at a multiple of 8.
    std::memcpy(&bits, in, sizeof bits);
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__)
      bits = __builtin_bswap64(bits);
    std::memcpy(out + i, &bits, sizeof bits);
  }
}

// Four doubles per byte shuffle; where this runs the host is little-endian.
__attribute__((target("avx2"))) void
SwapDoublesAVX2(const std::uint8_t* in, std::size_t n, double* out)
{
  // The AVX2 byte shuffle works within each 128-bit half, so the same 16 indices are given twice,
  // each reversing two doubles.
  const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                           15, 14, 13, 12, 11, 10, 9, 8);
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 8 * i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(bytes, reverse));
  }
  // The 0 to 3 values left over go through the scalar version.
  SwapDoubles(in + 8 * i, n - i, out + i);
}

void
SwapFloatsToDoubles(const std::uint8_t* in, std::size_t n, double* out)
{
  for (std::size_t i = 0; i < n; ++i, in += 4) {
    // Building the word by shifts gives the same result on any host byte order; widening the float
    // to double is exact.
    const std::uint32_t bits = (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) |
                               (std::uint32_t(in[2]) << 8) | std::uint32_t(in[3]);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    out[i] = f;
  }
}

// `n` values of `width` bytes at `in`, converted by `convert` a chunk at a
// time into the vector's own storage: a std::vector cannot be sized
// without setting every element, so the chunks, small enough to stay in the
// first-level cache, are appended to reserved room instead.
template <class Convert>
std::vector<double>
ConvertedArray(const std::uint8_t* in, const std::size_t n, const std::size_t width, Convert convert)
{
  constexpr std::size_t kChunk = 512;
  std::vector<double> values;
  values.reserve(n);
  double chunk[kChunk];
  for (std::size_t done = 0; done < n; done += kChunk) {
    // The last chunk may be shorter: 1300 values are converted as 512, 512 and 276.
    const std::size_t k = std::min(kChunk, n - done);
    convert(in + width * done, k, chunk);
    values.insert(values.end(), chunk, chunk + k);
  }
  return values;
}

constexpr std::uint32_t kByteCountMask = 0x40000000;
constexpr std::uint32_t kClassMask = 0x80000000;
// This value has the bits of both masks set, so ReadObjectTag has to exclude it explicitly before
// taking a word for a byte count.
constexpr std::uint32_t kNewClassTag = 0xFFFFFFFF;
constexpr std::uint32_t kIsReferenced = 0x10;
// Tags are positions plus this, so that 0 stays the null pointer.
constexpr std::int64_t kMapOffset = 2;
}  // namespace

ByteReader::ByteReader(const std::uint8_t* data, std::size_t size, const std::string& file, std::int64_t base,
                       bool inFile, std::string what) :
  fData(data), fSize(size), fFile(file), fBase(base), fInFile(inFile), fWhat(std::move(what))
{}

// Positions in a decompressed payload have no file offset of their own, so there the record's
// offset is reported and the payload position goes into the text.
void
ByteReader::Fail(const std::string& what) const
{
  if (fInFile)
    throw Error(fFile, fBase + static_cast<std::int64_t>(fPos), fWhat + ": " + what);
  throw Error(fFile, fBase, fWhat + ", payload byte " + std::to_string(fPos) + ": " + what);
}

void
ByteReader::FailShort(std::size_t n, const char* what) const
{
  Fail(std::string("truncated: ") + what + " needs " + std::to_string(n) + " bytes, " + std::to_string(fSize - fPos) +
       " left");
}

void
ByteReader::SetPos(std::size_t pos)
{
  // The end itself is a valid position. Keeping fPos <= fSize is what lets the unsigned fSize -
  // fPos be used everywhere without wrapping round.
  if (pos > fSize)
    Fail("position " + std::to_string(pos) + " is past the end (" + std::to_string(fSize) + " bytes)");
  fPos = pos;
}

void
ByteReader::Skip(std::size_t n)
{
  Need(n, "skipped bytes");
  fPos += n;
}

float
ByteReader::F32()
{
  const std::uint32_t bits = U32();
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

double
ByteReader::F64()
{
  const std::uint64_t bits = static_cast<std::uint64_t>(I64());
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

std::string
ByteReader::String()
{
  std::size_t n = U8();
  // Lengths 0 to 254 fit in the first byte. A string of 300 bytes has 255 there, then 300 as an
  // int32.
  if (n == 255) {
    const std::int32_t big = I32();
    if (big < 0)
      Fail("negative string length " + std::to_string(big));
    n = static_cast<std::size_t>(big);
  }
  Need(n, "string");
  std::string s(reinterpret_cast<const char*>(fData + fPos), n);
  fPos += n;
  return s;
}

std::string
ByteReader::CString(std::size_t maxLength)
{
  const std::size_t start = fPos;
  while (fPos < fSize && fData[fPos] != 0) {
    // A name of exactly maxLength bytes still passes, since its NUL ends the loop before this test
    // is reached.
    if (fPos - start >= maxLength)
      Fail("class name longer than " + std::to_string(maxLength) + " bytes");
    ++fPos;
  }
  if (fPos == fSize)
    Fail("truncated: class name without its terminating NUL");
  std::string s(reinterpret_cast<const char*>(fData + start), fPos - start);
  // Steps over the NUL, which is not part of the returned name.
  ++fPos;
  return s;
}

std::size_t
ByteReader::Count(std::size_t elementSize, const char* what)
{
  const std::int32_t n = I32();
  if (n < 0)
    Fail(std::string("negative count ") + std::to_string(n) + " of " + what);
  // Dividing the bytes left avoids a product that could overflow. With 10 bytes left and 4-byte
  // elements, a count of 2 passes and 3 throws. An elementSize of 0 turns this test off.
  if (elementSize && static_cast<std::size_t>(n) > (fSize - fPos) / elementSize)
    Fail(std::string("count ") + std::to_string(n) + " of " + what + " exceeds the " + std::to_string(fSize - fPos) +
         " bytes left");
  return static_cast<std::size_t>(n);
}

std::vector<double>
ByteReader::F64Array(std::size_t n)
{
  if (n > (fSize - fPos) / 8)
    Fail("truncated: array of " + std::to_string(n) + " doubles");
  // The processor is asked once, at the first call, and the answer is kept for later calls.
  static const bool avx2 = __builtin_cpu_supports("avx2") && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  std::vector<double> v = ConvertedArray(fData + fPos, n, 8, avx2 ? SwapDoublesAVX2 : SwapDoubles);
  // ConvertedArray works on a bare pointer, so the position has to be advanced here.
  fPos += 8 * n;
  return v;
}

std::vector<double>
ByteReader::F32ArrayAsDouble(std::size_t n)
{
  if (n > (fSize - fPos) / 4)
    Fail("truncated: array of " + std::to_string(n) + " floats");
  std::vector<double> v = ConvertedArray(fData + fPos, n, 4, SwapFloatsToDoubles);
  fPos += 4 * n;
  return v;
}

ByteReader::Version
ByteReader::ReadVersion(const char* className)
{
  Version version;
  Need(4, className);
  // The word is looked at without moving fPos, because without the count bit its first two bytes
  // are already the version. Read from position 0, the bytes 40 00 00 0A 00 03 give a count of 10,
  // fEnd = 4 + 10 = 14 and version 3.
  const std::uint32_t first = (std::uint32_t(fData[fPos]) << 24) | (std::uint32_t(fData[fPos + 1]) << 16) |
                              (std::uint32_t(fData[fPos + 2]) << 8) | std::uint32_t(fData[fPos + 3]);
  if (first & kByteCountMask) {
    fPos += 4;
    const std::size_t count = first & ~kByteCountMask;
    // The count includes the two version bytes read next, so it cannot be less than 2.
    if (count < 2 || count > fSize - fPos)
      Fail(std::string("byte count ") + std::to_string(count) + " of " + className + " exceeds the " +
           std::to_string(fSize - fPos) + " bytes left");
    version.fEnd = fPos + count;
  }
  version.fVersion = U16();
  return version;
}

void
ByteReader::SkipTo(const Version& version, const char* className)
{
  // 0 can stand for "no byte count" because a real end lies at least 6 bytes into the buffer: the
  // count word and the version.
  if (version.fEnd == 0)
    Fail(std::string(className) + " version " + std::to_string(version.fVersion) +
         " has no byte count and cannot be skipped");
  // Moving back would read the same bytes twice as different fields, so this is an error.
  if (fPos > version.fEnd)
    Fail(std::string("read past the byte count of ") + className);
  fPos = version.fEnd;
}

std::uint32_t
ByteReader::ReadTObject()
{
  const Version version = ReadVersion("TObject");
  U32();  // fUniqueID
  const std::uint32_t bits = U32();
  // These two bytes are present just when the bit is set; leaving them unread would shift every
  // field that follows.
  if (bits & kIsReferenced)
    U16();  // process id
  if (version.fEnd)
    SkipTo(version, "TObject");
  return bits;
}

std::string
ByteReader::ReadObjectTag(std::size_t& end)
{
  // The first word is either 0 for a null pointer, a byte count followed by the tag, or the tag
  // itself.
  const std::uint32_t count = U32();
  if (count == 0) {
    end = fPos;
    return "";
  }
  std::uint32_t tag = count;
  if ((count & kByteCountMask) && count != kNewClassTag) {
    const std::size_t n = count & ~kByteCountMask;
    if (n > fSize - fPos)
      Fail("byte count " + std::to_string(n) + " of an object exceeds the " + std::to_string(fSize - fPos) +
           " bytes left");
    end = fPos + n;
    tag = U32();
  } else {
    end = 0;
  }
  // Taken before the class name is read, since later tags refer to the position of this word. A
  // tag at payload position 20 with an offset of 60 is stored under 60 + 20 + 2 = 82.
  const std::size_t tagPos = fPos - 4;
  if (!(tag & kClassMask)) {
    // A reference to an object already read in this buffer.
    end = fPos;
    return "";
  }
  std::string name;
  if (tag == kNewClassTag) {
    name = CString();
    fClassTags[static_cast<std::uint32_t>(fTagOffset + static_cast<std::int64_t>(tagPos) + kMapOffset)] = name;
  } else {
    // A repeated class is written as the key of its first tag with the top bit set, so clearing
    // that bit gives the map key.
    const auto known = fClassTags.find(tag & ~kClassMask);
    if (known == fClassTags.end())
      Fail("reference to an unknown class tag " + std::to_string(tag & ~kClassMask));
    name = known->second;
  }
  // Without a byte count the caller could not find the end of the object. Tested last so that the
  // message can name the class.
  if (end == 0)
    Fail("object of class " + name + " without a byte count");
  return name;
}

}  // namespace rootio
