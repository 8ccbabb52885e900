// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteReader.h>
#include <RootIO/Compression.h>
#include <RootIO/ScratchBuffer.h>

#ifdef ORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <lz4.h>
#include <lzma.h>
#include <xxhash.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

namespace rootio {
namespace Compression {

namespace {

// A block header is two algorithm letters, a method byte, then the packed and the unpacked size in
// three bytes each: 2 + 1 + 3 + 3 = 9.
constexpr std::size_t kHeaderSize = 9;
// The XXH64 sum in front of the data of an LZ4 block; it counts as part of the packed size.
constexpr std::size_t kChecksumSize = 8;

std::size_t
Little24(const std::uint8_t* p)
{
  // Low byte first, unlike the big-endian values elsewhere in a record: 00 00 01 gives 65536. The
  // largest value is 16777215, so block sizes also fit the int and uInt parameters of the
  // libraries.
  return std::size_t(p[0]) | (std::size_t(p[1]) << 8) | (std::size_t(p[2]) << 16);
}

#ifdef ORVANE_HAVE_LIBDEFLATE
// libdeflate inflates a whole block in one call, several times faster than
// zlib's streaming inflate; it checks the stream's Adler-32 as zlib does.
void
InflateZlib(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize, const ByteReader& where)
{
  struct Free {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
  };
  // Made at a thread's first block and reused until the thread ends, which saves an allocation per
  // block and keeps threads from sharing a decompressor's working state.
  thread_local const std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
  if (!decompressor)
    where.Fail("libdeflate cannot be initialised");
  // Without a place for the actual size, anything but exactly outSize bytes
  // is an error (LIBDEFLATE_SHORT_OUTPUT or LIBDEFLATE_INSUFFICIENT_SPACE).
  const libdeflate_result status = libdeflate_zlib_decompress(decompressor.get(), in, size, out, outSize, nullptr);
  if (status == LIBDEFLATE_SHORT_OUTPUT || status == LIBDEFLATE_INSUFFICIENT_SPACE)
    where.Fail("corrupt zlib block (wrong size)");
  if (status != LIBDEFLATE_SUCCESS)
    where.Fail("corrupt zlib block (libdeflate result " + std::to_string(static_cast<int>(status)) + ")");
}
#else
void
InflateZlib(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize, const ByteReader& where)
{
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK)
    where.Fail("zlib cannot be initialised");
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(outSize);
  // All input and all output room are there from the start, so a single call with Z_FINISH must
  // reach the end of the stream.
  const int status = inflate(&stream, Z_FINISH);
  const std::size_t produced = outSize - stream.avail_out;
  // Released before the status is looked at, because Fail throws and would otherwise leak zlib's
  // state.
  inflateEnd(&stream);
  // Both conditions are needed: a stream may end properly and still yield fewer bytes than the
  // header announced.
  if (status != Z_STREAM_END || produced != outSize)
    where.Fail("corrupt zlib block (" +
               std::string(status == Z_STREAM_END ? "wrong size" : "zlib status " + std::to_string(status)) + ")");
}
#endif

void
InflateLZMA(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize, const ByteReader& where)
{
  lzma_stream stream = LZMA_STREAM_INIT;
  // The memory limit keeps a hostile stream from asking for a huge dictionary.
  if (lzma_stream_decoder(&stream, std::uint64_t(256) << 20, 0) != LZMA_OK)
    where.Fail("LZMA decoder cannot be initialised");
  stream.next_in = in;
  stream.avail_in = size;
  stream.next_out = out;
  stream.avail_out = outSize;
  const lzma_ret status = lzma_code(&stream, LZMA_FINISH);
  const std::size_t produced = outSize - stream.avail_out;
  // As with zlib, the decoder's memory is freed before Fail can throw.
  lzma_end(&stream);
  if (status != LZMA_STREAM_END || produced != outSize)
    where.Fail("corrupt LZMA block (status " + std::to_string(static_cast<int>(status)) + ")");
}

void
InflateLZ4(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize, const ByteReader& where)
{
  // Keeps the unsigned size - kChecksumSize below from wrapping round.
  if (size < kChecksumSize)
    where.Fail("LZ4 block shorter than its checksum");
  // The checksum is stored big-endian, so the first byte ends up as the highest.
  std::uint64_t stored = 0;
  for (std::size_t i = 0; i < kChecksumSize; ++i)
    stored = (stored << 8) | in[i];
  // The sum covers the compressed bytes, so damage is found before LZ4 decodes anything.
  const std::uint64_t actual = XXH64(in + kChecksumSize, size - kChecksumSize, 0);
  if (stored != actual)
    where.Fail("LZ4 block fails its XXH64 checksum");
  const int produced =
      LZ4_decompress_safe(reinterpret_cast<const char*>(in + kChecksumSize), reinterpret_cast<char*>(out),
                          static_cast<int>(size - kChecksumSize), static_cast<int>(outSize));
  // A negative result means malformed input; it is tested first because the cast would turn it
  // into a huge size.
  if (produced < 0 || static_cast<std::size_t>(produced) != outSize)
    where.Fail("corrupt LZ4 block");
}

void
InflateZstd(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::size_t outSize, const ByteReader& where)
{
  // The result is either a size or an error code in the same type, so ZSTD_isError has to tell
  // them apart before it is used as a size.
  const std::size_t produced = ZSTD_decompress(out, outSize, in, size);
  if (ZSTD_isError(produced) || produced != outSize)
    where.Fail(std::string("corrupt zstd block (") +
               (ZSTD_isError(produced) ? ZSTD_getErrorName(produced) : "wrong size") + ")");
}

}  // namespace

// Decodes a chain of blocks, each with its own header and possibly its own algorithm, one after
// another into `out` until objLen bytes are there. The bytes stay in `out`, whose Data() is
// returned; input after the last block needed is not looked at.
const std::uint8_t*
Unpack(const std::uint8_t* in, std::size_t size, std::size_t objLen, const ByteReader& where, ScratchBuffer& out)
{
  // Checked before any room is reserved, since objLen alone determines how far the output may
  // grow.
  if (objLen > kMaxObjectSize)
    where.Fail("uncompressed size " + std::to_string(objLen) + " exceeds the limit of " +
               std::to_string(kMaxObjectSize) + " bytes");
  std::size_t done = 0;
  std::size_t pos = 0;
  while (done < objLen) {
    // pos stays <= size, as each advance is checked first, so this subtraction cannot wrap round.
    if (size - pos < kHeaderSize)
      where.Fail("compressed payload ends inside a block header (" + std::to_string(done) + " of " +
                 std::to_string(objLen) + " bytes unpacked)");
    const std::uint8_t* header = in + pos;
    const std::size_t packed = Little24(header + 3);
    const std::size_t unpacked = Little24(header + 6);
    pos += kHeaderSize;
    if (packed > size - pos)
      where.Fail("compressed block of " + std::to_string(packed) + " bytes runs past the record (" +
                 std::to_string(size - pos) + " left)");
    // With this test done cannot pass objLen, so the loop ends exactly there. An empty block is
    // refused because it would add nothing to the output.
    if (unpacked == 0 || unpacked > objLen - done)
      where.Fail("compressed block of " + std::to_string(unpacked) + " bytes overruns the object length " +
                 std::to_string(objLen));
    // Room is requested block by block, so a large objLen by itself reserves nothing. The address
    // is taken anew each time, because growing may move the bytes already unpacked.
    std::uint8_t* const to = out.Reserve(done + unpacked, done) + done;
    const std::uint8_t* data = in + pos;
    if (header[0] == 'Z' && header[1] == 'L')
      InflateZlib(data, packed, to, unpacked, where);
    else if (header[0] == 'X' && header[1] == 'Z')
      InflateLZMA(data, packed, to, unpacked, where);
    else if (header[0] == 'L' && header[1] == '4')
      InflateLZ4(data, packed, to, unpacked, where);
    else if (header[0] == 'Z' && header[1] == 'S')
      InflateZstd(data, packed, to, unpacked, where);
    else if (header[0] == 'C' && header[1] == 'S')
      where.Fail("block compressed with ROOT's old algorithm (CS), which this reader does not support");
    else
      where.Fail("unknown compression algorithm in block header (bytes " + std::to_string(header[0]) + " " +
                 std::to_string(header[1]) + ")");
    pos += packed;
    done += unpacked;
  }
  return out.Data();
}

std::vector<std::uint8_t>
Unpack(const std::uint8_t* in, std::size_t size, std::size_t objLen, const ByteReader& where)
{
  ScratchBuffer out;
  const std::uint8_t* const bytes = Unpack(in, size, objLen, where, out);
  // Copies the bytes out while the local scratch buffer still exists.
  return std::vector<std::uint8_t>(bytes, bytes + objLen);
}

bool
IsSupportedSetting(int setting)
{
  if (setting == 0)
    return true;
  // A plain 1 to 9 is a zlib level, as Pack reads it.
  if (setting >= 1 && setting <= 9)
    return true;
  // Other settings are 100 * algorithm + level, so 404 splits into algorithm 4 and level 4.
  // Negative settings fail the level test, since the remainder keeps the sign.
  const int algorithm = setting / 100;
  const int level = setting % 100;
  if (level < 1 || level > 9)
    return false;
  return algorithm == eZlib || algorithm == eLZMA || algorithm == eLZ4 || algorithm == eZstd;
}

namespace {

// Returns the block's data without the 9-byte header, which Pack adds; for LZ4 the checksum is
// already in front.
std::vector<std::uint8_t>
PackBlock(const std::uint8_t* in, std::size_t n, int algorithm, int level)
{
  std::vector<std::uint8_t> out;
  switch (algorithm) {
    case eZlib: {
      // compress2 takes the room available in bound and leaves the size written there, hence the
      // second resize.
      uLongf bound = compressBound(static_cast<uLong>(n));
      out.resize(bound);
      if (compress2(out.data(), &bound, in, static_cast<uLong>(n), level) != Z_OK)
        throw std::runtime_error("rootio: zlib compression failed");
      out.resize(bound);
      break;
    }
    case eLZMA: {
      // A streaming encoder, as ROOT uses: its block headers carry no sizes,
      // which some readers (JSROOT) require.
      lzma_stream stream = LZMA_STREAM_INIT;
      if (lzma_easy_encoder(&stream, static_cast<std::uint32_t>(level), LZMA_CHECK_CRC32) != LZMA_OK)
        throw std::runtime_error("rootio: LZMA encoder cannot be initialised");
      // Worst-case room, so that one call can finish the stream; any status other than
      // LZMA_STREAM_END is treated as a failure.
      out.resize(lzma_stream_buffer_bound(n));
      stream.next_in = in;
      stream.avail_in = n;
      stream.next_out = out.data();
      stream.avail_out = out.size();
      const lzma_ret status = lzma_code(&stream, LZMA_FINISH);
      const std::size_t written = out.size() - stream.avail_out;
      // The encoder is freed before the status test, which may throw.
      lzma_end(&stream);
      if (status != LZMA_STREAM_END)
        throw std::runtime_error("rootio: LZMA compression failed");
      out.resize(written);
      break;
    }
    case eLZ4: {
      const int bound = LZ4_compressBound(static_cast<int>(n));
      out.resize(kChecksumSize + static_cast<std::size_t>(bound));
      // The final 1 is LZ4's default acceleration. The level plays no part in this case, so
      // settings 401 and 409 give the same bytes.
      const int written =
          LZ4_compress_fast(reinterpret_cast<const char*>(in), reinterpret_cast<char*>(out.data() + kChecksumSize),
                            static_cast<int>(n), bound, 1);
      if (written <= 0)
        throw std::runtime_error("rootio: LZ4 compression failed");
      out.resize(kChecksumSize + static_cast<std::size_t>(written));
      // Computed over the compressed bytes, so it has to follow the compression, and written high
      // byte first, as InflateLZ4 reads it.
      const std::uint64_t sum = XXH64(out.data() + kChecksumSize, static_cast<std::size_t>(written), 0);
      for (std::size_t i = 0; i < kChecksumSize; ++i)
        out[i] = static_cast<std::uint8_t>(sum >> (56 - 8 * i));
      break;
    }
    case eZstd: {
      out.resize(ZSTD_compressBound(n));
      const std::size_t written = ZSTD_compress(out.data(), out.size(), in, n, level);
      if (ZSTD_isError(written))
        throw std::runtime_error("rootio: zstd compression failed");
      out.resize(written);
      break;
    }
    default:
      throw std::invalid_argument("rootio: unknown compression algorithm " + std::to_string(algorithm));
  }
  return out;
}

}  // namespace

// Cuts the input into blocks of at most kMaxBlockSize bytes and compresses each on its own, in the
// layout Unpack reads. An empty result means there is no compressed form to use: the setting is 0,
// the input is empty, or compressing gains nothing. The caller has to check for it.
std::vector<std::uint8_t>
Pack(const std::vector<std::uint8_t>& in, int setting)
{
  if (!IsSupportedSetting(setting))
    throw std::invalid_argument("rootio: unsupported compression setting " + std::to_string(setting));
  if (setting == 0 || in.empty())
    return {};
  // Setting 5 means zlib at level 5, while 505 means algorithm 5 at level 5.
  const int algorithm = setting < 100 ? int(eZlib) : setting / 100;
  const int level = setting < 100 ? setting : setting % 100;
  // Indexed by algorithm number; 0 and 3 are blank because IsSupportedSetting lets neither
  // through.
  static const char* const kTags[] = {"", "ZL", "XZ", "", "L4", "ZS"};
  // Method byte as ROOT writes it (Z_DEFLATED for zlib, 1 for LZ4 and zstd, 0 for LZMA).
  const std::uint8_t method = algorithm == eZlib ? 8 : algorithm == eLZMA ? 0 : 1;
  std::vector<std::uint8_t> out;
  for (std::size_t at = 0; at < in.size(); at += kMaxBlockSize) {
    const std::size_t n = std::min(kMaxBlockSize, in.size() - at);
    const std::vector<std::uint8_t> block = PackBlock(in.data() + at, n, algorithm, level);
    // Gives up on the whole input once the output would not be smaller. For 100 bytes, a block of
    // 90 makes 9 + 90 = 99 and is kept; one of 91 makes 100 and is dropped.
    if (block.size() > kMaxBlockSize || out.size() + kHeaderSize + block.size() >= in.size())
      return {};
    out.push_back(static_cast<std::uint8_t>(kTags[algorithm][0]));
    out.push_back(static_cast<std::uint8_t>(kTags[algorithm][1]));
    out.push_back(method);
    // Packed size first, then unpacked, each low byte first, to match the offsets 3 and 6 that
    // Unpack reads.
    for (const std::size_t v : {block.size(), n})
      for (int i = 0; i < 3; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

}  // namespace Compression
}  // namespace rootio
