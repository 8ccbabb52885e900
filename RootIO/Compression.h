// SPDX-License-Identifier: BSD-3-Clause
#ifndef ROOTIO_COMPRESSION_H
#define ROOTIO_COMPRESSION_H

// The compressed payloads of ROOT records: a sequence of blocks, each a
// 9-byte header (algorithm tag, method, little-endian 3-byte compressed and
// uncompressed sizes) and the data of zlib, LZMA (xz), LZ4 (with its XXH64
// checksum) or zstd. Internal to the ROOT-file layer (not installed).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rootio {

class ByteReader;
class ScratchBuffer;

namespace Compression {

/// Largest uncompressed payload accepted (ROOT's own buffers stop at 1 GiB).
constexpr std::size_t kMaxObjectSize = std::size_t(1) << 30;
/// Largest block (the sizes in a block header have 3 bytes).
constexpr std::size_t kMaxBlockSize = 0xffffff;

/// Unpacks `in` (the stored payload of a record) into exactly `objLen` bytes.
/// Output grows block by block as data really decompress, so a header that
/// lies about sizes cannot make it allocate more than the blocks deliver.
/// `where` reports errors at the record's offset.
std::vector<std::uint8_t> Unpack(const std::uint8_t* in, std::size_t size, std::size_t objLen, const ByteReader& where);
/// The same into `out`, which grows as the blocks are unpacked and is not
/// cleared first; returns out.Data(), valid until `out` is next used.
const std::uint8_t* Unpack(const std::uint8_t* in, std::size_t size, std::size_t objLen, const ByteReader& where,
                           ScratchBuffer& out);

/// Algorithms that can be written: ROOT's numbers in fCompress / 100.
enum EAlgorithm { eZlib = 1, eLZMA = 2, eLZ4 = 4, eZstd = 5 };

/// Packs `in` into blocks with the algorithm and level of the ROOT setting
/// `setting` (100 * algorithm + level; 1..9 alone mean zlib). Returns an empty
/// vector when packing would not make the payload smaller (ROOT then stores
/// it as it is).
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& in, int setting);

/// True when `setting` names an algorithm and level Pack supports (0 included).
bool IsSupportedSetting(int setting);

}  // namespace Compression
}  // namespace rootio

#endif
