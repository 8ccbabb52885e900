// SPDX-License-Identifier: BSD-3-Clause
#include <InclinedShowers/TankResponse/Tabular/TableCache.h>

#include <utl/AtomicFile.h>
#include <utl/RegularFile.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sstream>
#include <system_error>

namespace TabularTankResponseNS {

namespace {

// Bumped whenever the layout or the way the tables are computed changes
// within one library version.
constexpr std::uint64_t kFormat = 1;
// The text has 14 characters, so the last two of the 16 bytes are zero; they are written and
// compared along with the rest.
constexpr char kMagic[16] = "Orvane tabular";
// The mapping starts on a page boundary, so a payload offset that is a multiple of this keeps the
// doubles aligned for direct reading.
constexpr std::size_t kAlignment = 64;

// Copied to and from the file as raw bytes, 96 of them without padding. A change in the order,
// type or size of a member changes the file layout and calls for a new kFormat.
struct Header {
  char fMagic[16];
  std::uint64_t fFormat;
  char fVersion[32];  // the library version that wrote it
  std::uint64_t fDataHash;
  std::uint64_t fNMuons;
  std::uint64_t fNX;
  std::uint64_t fNY;
  std::uint64_t fFileSize;
};

// 32 raw bytes per cell, in the same order as the cells' levels, so that a record is found from
// the cell's index alone.
struct CellRecord {
  std::uint64_t fBins;
  double fMean;
  double fSigma;
  std::uint64_t fUnused;
};

// Copies the record out instead of pointing into the mapping. The caller must know that the cell
// lies within the mapped size, as nothing is checked here.
CellRecord
RecordOf(const void* const mapping, const std::size_t cell)
{
  CellRecord record;
  std::memcpy(&record, static_cast<const char*>(mapping) + sizeof(Header) + cell * sizeof record, sizeof record);
  return record;
}

// The next multiple of kAlignment, or `bytes` itself if it is one: 160 gives 223 / 64 = 3, so 192,
// and 192 stays 192.
std::size_t
RoundUp(const std::size_t bytes)
{
  return (bytes + kAlignment - 1) / kAlignment * kAlignment;
}

// Doubles of the levels 1 … nMuons of a node of `bins` bins.
std::size_t
NodeDoubles(const std::size_t bins, const std::size_t nMuons)
{
  // The sum of (m + 1)·bins + 1 over the levels: 10 bins and 3 muons give 11 + 21 + 31 = 63 =
  // 10·3·4/2 + 3. The division comes last, where the product is even, so nothing is cut off.
  return bins * nMuons * (nMuons + 1) / 2 + nMuons;
}

std::size_t
PayloadStart(const std::size_t cells)
{
  // For two cells, 96 + 2·32 = 160 bytes, rounded up to 192.
  return RoundUp(sizeof(Header) + cells * sizeof(CellRecord));
}

// The bins of every cell in the grid's order (0 for a cell no entry has,
// which the data file reader does not let through).
std::vector<std::size_t>
CellBins(const DataFile& file)
{
  std::vector<std::size_t> bins(file.fZenith.fN * file.fDistance.fN, 0);
  for (const DataEntry& entry : file.fEntries)
    bins[entry.fIX * file.fDistance.fN + entry.fIY] = entry.fPDF.size();
  return bins;
}

// Each step can be undone (a shift folded in, a product with an odd constant), so different inputs
// stay different while their high bits spread into the low ones.
std::uint64_t
Mix(std::uint64_t h)
{
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::uint64_t
ContentHash(const std::string& path)
{
  std::string reason;
  const int descriptor = utl::OpenRegularFile(path, reason);
  if (descriptor < 0)
    ThrowBadEntry(path, "cannot read the data file to check its table cache: " + reason);
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  std::uint64_t size = 0;
  // Not zeroed, and small enough to stay in the cache: at start-up, the
  // page faults of a zeroed megabyte cost more than the hashing.
  constexpr std::size_t kBuffer = std::size_t(1) << 16;
  const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBuffer]);
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer.get(), kBuffer);
    // A signal that interrupts the read before any byte arrives is no failure; the read is simply
    // repeated.
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      // The text is taken before the close, which may overwrite errno.
      const std::string error = std::strerror(errno);
      ::close(descriptor);
      ThrowBadEntry(path, "cannot read the data file to check its table cache: " + error);
    }
    if (got == 0)
      break;
    const std::size_t n = static_cast<std::size_t>(got);
    // Whole words while the buffer has them; a short read's tail bytes one
    // at a time, so that the hash does not depend on how reads split.
    std::size_t k = 0;
    if (size % 8 == 0)
      for (; k + 8 <= n; k += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, buffer.get() + k, 8);
        h = (h ^ (word * 0x87c37b91114253d5ULL)) * 0x4cf5ad432745937fULL;
        // A product carries changes only towards higher bits; the rotation brings them back down
        // for the next word.
        h = (h << 31) | (h >> 33);
      }
    for (; k < n; ++k)
      h = (h ^ buffer[k]) * 0x100000001b3ULL;
    size += n;
  }
  ::close(descriptor);
  return Mix(h ^ size);
}

// Goes from what identifies the file to what depends on it: magic, version, data hash, grid, total
// size, then the cells' bins. The accessors check nothing, so whatever they rely on must be
// established here.
std::shared_ptr<const TableCache>
TableCache::Open(const std::string& path, const DataFile& file, const std::uint64_t dataHash, const std::size_t nMuons,
                 std::string& reason)
{
  const int descriptor = utl::OpenRegularFile(path, reason);
  if (descriptor < 0)
    return nullptr;
  struct stat status;
  if (::fstat(descriptor, &status) != 0) {
    reason = std::strerror(errno);
    ::close(descriptor);
    return nullptr;
  }
  const std::size_t size = static_cast<std::size_t>(status.st_size);
  // From here on the destructor releases the mapping on every early return.
  std::shared_ptr<TableCache> cache(new TableCache);
  // mmap refuses a length of zero, so an empty file stays unmapped and is turned down by the
  // header size test below.
  if (size > 0) {
    void* const mapping = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
    if (mapping != MAP_FAILED) {
      cache->fMapping = mapping;
      cache->fSize = size;
    }
  }
  // Saved before the close can change it. The mapping itself does not need the descriptor to stay
  // open.
  const int mapError = errno;
  ::close(descriptor);
  if (size > 0 && !cache->fMapping) {
    reason = std::string("cannot map it: ") + std::strerror(mapError);
    return nullptr;
  }

  const char* const bytes = static_cast<const char*>(cache->fMapping);
  Header header;
  if (size < sizeof header) {
    // Compares only the bytes there are: a 20-byte file starting with the magic is reported as cut
    // short. For an empty file `bytes` is null, and the size test keeps memcmp from reading it.
    const bool ours = size > 0 && std::memcmp(bytes, kMagic, std::min(size, sizeof kMagic)) == 0;
    std::ostringstream why;
    if (ours)
      why << "cut short: " << size << " bytes, less than its header";
    else
      why << "not a table cache of the tabular model";
    reason = why.str();
    return nullptr;
  }
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.fMagic, kMagic, sizeof kMagic) != 0) {
    reason = "not a table cache of the tabular model";
    return nullptr;
  }
  // The bytes come from the file and may lack a terminator, which the string built from them
  // needs.
  header.fVersion[sizeof header.fVersion - 1] = 0;
  if (header.fFormat != kFormat || std::string(header.fVersion) != ORVANE_VERSION) {
    std::ostringstream why;
    why << "written by libOrvaneTools " << header.fVersion << " (table format " << header.fFormat << "), this is "
        << ORVANE_VERSION << " (format " << kFormat << ")";
    reason = why.str();
    return nullptr;
  }
  if (header.fDataHash != dataHash) {
    reason = "the data file " + file.fFileName + " changed since it was written";
    return nullptr;
  }
  if (header.fNMuons != nMuons || header.fNX != file.fZenith.fN || header.fNY != file.fDistance.fN) {
    std::ostringstream why;
    why << "written for NMuons = " << header.fNMuons << " on a " << header.fNX << " x " << header.fNY
        << " grid, not NMuons = " << nMuons;
    reason = why.str();
    return nullptr;
  }
  // Offsets follow from the data file's bins, not from the cache's records. With 10 and 4 bins and
  // 3 muons, the cells start at 192 and 192 + 63·8 = 696, and the file ends at 696 + 27·8 = 912.
  const std::vector<std::size_t> bins = CellBins(file);
  std::size_t expected = PayloadStart(bins.size());
  cache->fOffsets.resize(bins.size());
  for (std::size_t k = 0; k < bins.size(); ++k) {
    cache->fOffsets[k] = expected;
    expected += NodeDoubles(bins[k], nMuons) * sizeof(double);
  }
  // Once this holds, all the records and levels lie inside the mapping.
  if (header.fFileSize != expected || size != expected) {
    std::ostringstream why;
    why << (size < expected ? "cut short: " : "of the wrong size: ") << size << " of " << expected << " bytes";
    reason = why.str();
    return nullptr;
  }
  // The total alone cannot tell 10 and 4 bins from 4 and 10, which would put the second cell's
  // levels elsewhere.
  for (std::size_t k = 0; k < bins.size(); ++k) {
    if (RecordOf(bytes, k).fBins != bins[k]) {
      reason = "its cells do not have the data file's histogram lengths";
      return nullptr;
    }
  }
  cache->fBins = bins;
  cache->fNY = file.fDistance.fN;
  cache->fNMuons = nMuons;
  return cache;
}

void
TableCache::Write(const std::string& path, const DataFile& file, const std::uint64_t dataHash, const std::size_t nMuons,
                  const boost::multi_array<double, 2>& mean, const boost::multi_array<double, 2>& sigma,
                  const boost::multi_array<std::vector<double>, 3>& cdf)
{
  const std::vector<std::size_t> bins = CellBins(file);
  const std::size_t nx = file.fZenith.fN;
  const std::size_t ny = file.fDistance.fN;
  std::size_t total = PayloadStart(bins.size());
  for (const std::size_t b : bins)
    total += NodeDoubles(b, nMuons) * sizeof(double);

  Header header;
  // Leaves the unused end of the version field zero, whatever its length.
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.fMagic, kMagic, sizeof kMagic);
  header.fFormat = kFormat;
  std::strncpy(header.fVersion, ORVANE_VERSION, sizeof header.fVersion - 1);
  header.fDataHash = dataHash;
  header.fNMuons = nMuons;
  header.fNX = nx;
  header.fNY = ny;
  header.fFileSize = total;

  utl::AtomicFile out(path);
  // Zero-filled, so the gap between the last record and the payload has defined content.
  std::vector<char> head(PayloadStart(bins.size()), 0);
  std::memcpy(head.data(), &header, sizeof header);
  for (std::size_t ix = 0; ix < nx; ++ix)
    for (std::size_t iy = 0; iy < ny; ++iy) {
      const CellRecord record = {bins[ix * ny + iy], mean[ix][iy], sigma[ix][iy], 0};
      std::memcpy(head.data() + sizeof header + (ix * ny + iy) * sizeof record, &record, sizeof record);
    }
  out.Write(head.data(), head.size());
  // The order of cells and levels must match the offsets computed in Open and Level, as the file
  // stores none.
  for (std::size_t ix = 0; ix < nx; ++ix)
    for (std::size_t iy = 0; iy < ny; ++iy)
      for (std::size_t m = 0; m < nMuons; ++m) {
        const std::vector<double>& level = cdf[ix][iy][m];
        // Catches levels not built yet, whose vectors are too short. Throwing here skips the
        // Commit, so the file at `path` is not replaced.
        if (level.size() != (m + 1) * bins[ix * ny + iy] + 1)
          throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                  "cannot write " + path + ": the tables are not complete");
        out.Write(level.data(), level.size() * sizeof(double));
      }
  out.Commit();
}

TableCache::~TableCache()
{
  // Null where the file was empty or could not be mapped.
  if (fMapping)
    ::munmap(const_cast<void*>(fMapping), fSize);
}

double
TableCache::Mean(const std::size_t ix, const std::size_t iy) const
{
  return RecordOf(fMapping, ix * fNY + iy).fMean;
}

double
TableCache::Sigma(const std::size_t ix, const std::size_t iy) const
{
  return RecordOf(fMapping, ix * fNY + iy).fSigma;
}

// The pointer is valid only as long as this object lives, and m must be below the NMuons the cache
// was opened with.
const double*
TableCache::Level(const std::size_t ix, const std::size_t iy, const std::size_t m) const
{
  const std::size_t k = ix * fNY + iy;
  // Levels 1 … m before this one: bins·m(m+1)/2 + m doubles.
  const std::size_t before = fBins[k] * m * (m + 1) / 2 + m;
  // fOffsets counts bytes, `before` doubles, hence the cast between the two additions. For 10 bins
  // and m = 2, 10·2·3/2 + 2 = 32 doubles are skipped, the 11 + 21 of the first two levels.
  return reinterpret_cast<const double*>(static_cast<const char*>(fMapping) + fOffsets[k]) + before;
}

}  // namespace TabularTankResponseNS
