// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/ByteReader.h>
#include <RootIO/Compression.h>
#include <RootIO/File.h>
#include <RootIO/HistogramStreamer.h>
#include <RootIO/ScratchBuffer.h>
#include <RootIO/StreamerInfoStreamer.h>
#include <utl/RegularFile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rootio {

namespace {

// Bytes of the file header that are ever read (64-bit form with its UUID).
constexpr std::int64_t kHeaderBytes = 4 + 4 + 4 + 8 + 8 + 4 + 4 + 4 + 1 + 4 + 8 + 4 + 18;
// A TDirectory record with 64-bit seeks and its UUID.
constexpr std::int64_t kDirectoryBytes = 2 + 4 + 4 + 4 + 4 + 3 * 8 + 18;

// Reads one key header at the reader's position and leaves the reader just behind its three
// strings, which is what lets ReadKeysList parse consecutive entries in a loop.
Key
ParseKey(ByteReader& in)
{
  Key key;
  const std::size_t start = in.GetPos();
  key.fNbytes = in.I32();
  key.fVersion = in.I16();
  key.fObjlen = in.I32();
  key.fDatime = in.U32();
  key.fKeylen = in.I16();
  key.fCycle = in.I16();
  // A key version above 1000 marks the form with 64-bit seeks; reading the wrong width would shift
  // the strings that follow.
  if (key.fVersion > 1000) {
    key.fSeekKey = in.I64();
    key.fSeekPdir = in.I64();
  } else {
    key.fSeekKey = in.I32();
    key.fSeekPdir = in.I32();
  }
  key.fClassName = in.String();
  key.fName = in.String();
  key.fTitle = in.String();
  const std::size_t length = in.GetPos() - start;
  // KeyLen may exceed the length parsed but not fall short of it: with 58 bytes parsed, a KeyLen
  // of 60 passes and 50 is refused. Callers rely on these checks when they subtract KeyLen from
  // Nbytes and convert the lengths to unsigned types.
  if (key.fKeylen < static_cast<int>(kMinKeyBytes) || static_cast<std::size_t>(key.fKeylen) < length ||
      key.fNbytes < key.fKeylen || key.fObjlen < 0) {
    // Going back to the start ties the failure to the key's first byte instead of to the end of
    // its title.
    in.SetPos(start);
    in.Fail("corrupt key header of '" + key.fName + "' (Nbytes " + std::to_string(key.fNbytes) + ", KeyLen " +
            std::to_string(key.fKeylen) + ", ObjLen " + std::to_string(key.fObjlen) + ")");
  }
  return key;
}

// Where a directory's list of keys lies and how long it is. A zero fSeekKeys means that there is
// no list: ReadHeader treats that as an error, ReadDirectoryKeys as an empty directory.
struct DirectoryRecord {
  std::int32_t fNbytesKeys = 0;
  std::int64_t fSeekKeys = 0;
};

// The reader is sequential, so the fields that are not kept must still be consumed, in the right
// width, to reach fSeekKeys.
DirectoryRecord
ParseDirectory(ByteReader& in)
{
  DirectoryRecord record;
  const int version = in.I16();
  in.U32();  // fDatimeC
  in.U32();  // fDatimeM
  record.fNbytesKeys = in.I32();
  in.I32();  // fNbytesName
  if (version > 1000) {
    in.I64();
    in.I64();
    record.fSeekKeys = in.I64();
  } else {
    in.I32();
    in.I32();
    record.fSeekKeys = in.I32();
  }
  return record;
}

// "dir/name;cycle" -> directories, name, cycle (0: the highest; -1: none).
struct ParsedPath {
  std::vector<std::string> fDirectories;
  std::string fName;
  int fCycle = 0;
};

// The cycle is read as ROOT's TDirectory::DecodeNameCycle reads it: after the
// first ';' of the name, digits give the cycle ("h;0" and cycles past the
// int16 range match no key), anything else ("h;", "h;x") the highest cycle,
// and "h;*" (all cycles, for deleting) no single key.
ParsedPath
ParsePath(const std::string& path)
{
  ParsedPath parsed;
  std::string rest = path;
  const std::size_t lastSlash = rest.rfind('/');
  // The search starts behind the last slash, so a ';' in a directory name stays part of that name:
  // "a;1/h;2" gives directory "a;1", name "h" and cycle 2.
  const std::size_t semicolon = rest.find(';', lastSlash == std::string::npos ? 0 : lastSlash + 1);
  if (semicolon != std::string::npos) {
    const std::size_t digitsEnd = rest.find_first_not_of("0123456789", semicolon + 1);
    const std::size_t length = (digitsEnd == std::string::npos ? rest.size() : digitsEnd) - semicolon - 1;
    if (length > 0) {
      const std::string digits = rest.substr(semicolon + 1, length);
      // Leading zeros are dropped before the digits are counted, so "h;0003" means cycle 3. More
      // than five remaining digits become 32767 without calling std::stol, which would throw on a
      // number too long for it; 32767 and 0 both end as -1, while 32766 is still a cycle.
      const std::size_t nonZero = digits.find_first_not_of('0');
      const std::string value = nonZero == std::string::npos ? "0" : digits.substr(nonZero);
      const long cycle = value.size() > 5 ? 32767 : std::stol(value);
      parsed.fCycle = cycle >= 32767 || cycle == 0 ? -1 : static_cast<int>(cycle);
    } else if (semicolon + 1 < rest.size() && rest[semicolon + 1] == '*') {
      parsed.fCycle = -1;
    }
    // The cycle is cut off before the split, so that the last component is the bare name.
    rest.resize(semicolon);
  }
  // Empty components are skipped: "/dir//h" gives directory "dir" and name "h". A trailing slash
  // leaves the name empty and makes the last component a directory, which GetListOfKeys uses.
  std::size_t from = 0;
  while (true) {
    const std::size_t slash = rest.find('/', from);
    if (slash == std::string::npos)
      break;
    if (slash > from)
      parsed.fDirectories.push_back(rest.substr(from, slash - from));
    from = slash + 1;
  }
  parsed.fName = rest.substr(from);
  return parsed;
}

// Returns a pointer into `keys`, so it is valid only as long as that vector is left alone, or null
// when nothing matches or the cycle is negative.
const Key*
PickKey(const std::vector<Key>& keys, const std::string& name, int cycle)
{
  if (cycle < 0)
    return nullptr;
  const Key* best = nullptr;
  for (const Key& key : keys) {
    if (key.fName != name)
      continue;
    // For cycle 0 only a strictly higher cycle replaces the best one, so cycles 1, 3, 2 give 3 and
    // the first of equal cycles wins. For a given cycle the last match wins. Resolve repeats both
    // rules for the top directory and must change along with this line.
    if (cycle > 0 ? key.fCycle == cycle : (!best || key.fCycle > best->fCycle))
      best = &key;
  }
  return best;
}

}  // namespace

// Takes ownership of the descriptor, which the destructor closes. A negative descriptor means that
// the bytes are in fBuffer.
File::File(const std::string& path, int descriptor) : fPath(path), fDescriptor(descriptor) {}

File::~File()
{
  if (fDescriptor >= 0)
    ::close(fDescriptor);
}

std::unique_ptr<File>
File::Open(const std::string& path)
{
  std::string reason;
  const int descriptor = utl::OpenRegularFile(path, reason);
  if (descriptor < 0)
    throw Error(path, "cannot open: " + reason);
  // The descriptor gets its owner at once, so it is closed also when fstat or ReadHeader fails.
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<File> file(new File(path, descriptor));
  struct stat status;
  if (::fstat(descriptor, &status) != 0)
    throw Error(path, std::string("cannot read its size: ") + std::strerror(errno));
  // The size must be known before ReadHeader runs, because ReadAt checks each range against it.
  file->fSize = status.st_size;
  file->ReadHeader();
  return file;
}

std::unique_ptr<File>
File::OpenBuffer(std::vector<std::uint8_t> bytes, const std::string& name)
{
  std::unique_ptr<File> file(new File(name, -1));
  // The size is taken before the move, after which `bytes` can no longer be relied on to hold the
  // data.
  file->fSize = static_cast<std::int64_t>(bytes.size());
  file->fBuffer = std::move(bytes);
  file->ReadHeader();
  return file;
}

std::vector<std::uint8_t>
File::ReadAt(std::int64_t offset, std::int64_t size, const char* what) const
{
  // This buffer lives only for the call, so the bytes are copied into a vector that the caller
  // owns. For a file in memory the buffer stays unused and the copy comes straight from fBuffer.
  ScratchBuffer buffer;
  const std::uint8_t* const bytes = ReadAt(offset, size, what, buffer);
  return std::vector<std::uint8_t>(bytes, bytes + size);
}

const std::uint8_t*
File::ReadAt(std::int64_t offset, std::int64_t size, const char* what, ScratchBuffer& buffer) const
{
  // Comparing with fSize - offset avoids the overflow that offset + size could have with values
  // taken from a corrupt file. In a file of 100 bytes, 10 bytes at offset 90 pass and 11 are
  // refused; an empty range at offset 100 passes.
  if (offset < 0 || size < 0 || offset > fSize || size > fSize - offset)
    throw Error(fPath, offset,
                std::string("truncated or corrupt: ") + what + " of " + std::to_string(size) +
                    " bytes runs past the end of the file (" + std::to_string(fSize) + " bytes)");
  if (fDescriptor < 0)
    return fBuffer.data() + offset;
  const std::size_t total = static_cast<std::size_t>(size);
  std::uint8_t* const bytes = buffer.Reserve(total);
  std::size_t done = 0;
  // pread may deliver less than was asked for, so the loop goes on from the bytes already read. An
  // interrupted call is repeated; a result of 0 means that the file ended early, for instance
  // because it shrank after Open, and has no errno to report.
  while (done < total) {
    const ssize_t n = ::pread(fDescriptor, bytes + done, total - done, offset + std::int64_t(done));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      throw Error(fPath, offset + std::int64_t(done),
                  std::string("cannot read ") + what + (n < 0 ? std::string(": ") + std::strerror(errno) : ""));
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Fills the header fields in file order, then follows them to the top directory and its keys. Each
// position is checked before the step that uses it.
void
File::ReadHeader()
{
  // The read is clamped to the file's size, so a very short file reaches the signature test below
  // and is reported as not being a ROOT file.
  const std::vector<std::uint8_t> bytes = ReadAt(0, std::min(fSize, kHeaderBytes), "file header");
  ByteReader in(bytes.data(), bytes.size(), fPath, 0, true, "file header");
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "root", 4) != 0)
    in.Fail("not a ROOT file (it does not start with 'root')");
  in.Skip(4);
  std::int32_t version = in.I32();
  // Large files add 1000000 to the version: 1062206 means version 62206 with 64-bit seeks. The
  // flag must be set before the fields whose width depends on it are read.
  fLarge = version >= 1000000;
  fVersion = fLarge ? version - 1000000 : version;
  fBegin = in.I32();
  if (fLarge) {
    fEnd = in.I64();
    in.I64();  // fSeekFree
  } else {
    fEnd = in.I32();
    in.I32();
  }
  in.I32();  // fNbytesFree
  in.I32();  // nfree
  fNbytesName = in.I32();
  in.U8();  // fUnits
  fCompress = in.I32();
  fSeekInfo = fLarge ? in.I64() : in.I32();
  fNbytesInfo = in.I32();
  if (fEnd > fSize)
    throw Error(fPath, fSize,
                "truncated: the header puts the end of the data at byte " + std::to_string(fEnd) +
                    " but the file has " + std::to_string(fSize) + " bytes");
  // The sum is formed in 64 bits because two large 32-bit values could overflow. With fBegin 100
  // and fNbytesName 50, a file of 150 bytes is refused, since byte 150 is already past its end.
  // The error points at byte 8, where fBegin is stored behind the signature and the version.
  if (fBegin < 0 || fNbytesName < 0 || std::int64_t(fBegin) + fNbytesName >= fSize)
    throw Error(fPath, 8,
                "corrupt header: top directory at " + std::to_string(fBegin) + " + " + std::to_string(fNbytesName) +
                    " is outside the file");
  const std::int64_t directory = std::int64_t(fBegin) + fNbytesName;
  // The top directory's key lies before the end of the data.
  if (fEnd < directory)
    throw Error(fPath, 8,
                "corrupt header: the end of the data (fEND " + std::to_string(fEnd) +
                    ") lies before the top directory at byte " + std::to_string(directory));
  // The record may be shorter than its longest form and lie near the end of the file, so the read
  // stops at whichever comes first.
  const std::vector<std::uint8_t> record =
      ReadAt(directory, std::min(kDirectoryBytes, fSize - directory), "top directory record");
  ByteReader dir(record.data(), record.size(), fPath, directory, true, "top directory");
  const DirectoryRecord top = ParseDirectory(dir);
  if (top.fSeekKeys == 0)
    throw Error(fPath, directory, "the top directory has no list of keys (was the file closed by its writer?)");
  fKeys = ReadKeysList(top.fSeekKeys, top.fNbytesKeys);
  // The index holds positions, so it must be rebuilt if fKeys is ever reordered or changed. Keys
  // that differ only in their cycle share a name and get one entry each.
  for (std::size_t i = 0; i < fKeys.size(); ++i)
    fIndex.emplace(fKeys[i].fName, i);
}

Key
File::ReadKeyAt(std::int64_t offset, const char* what) const
{
  if (offset <= 0 || offset >= fSize)
    throw Error(fPath, offset, std::string(what) + " at offset " + std::to_string(offset) + " is outside the file");
  // Only the key header is wanted here, so at most 4696 bytes are read however large the record
  // is, and fewer near the end of the file.
  const std::vector<std::uint8_t> bytes = ReadAt(offset, std::min<std::int64_t>(fSize - offset, 4096 + 600), what);
  ByteReader in(bytes.data(), bytes.size(), fPath, offset, true, what);
  return ParseKey(in);
}

std::vector<Key>
File::ReadKeysList(std::int64_t seekKeys, std::int32_t nbytesKeys) const
{
  // This also turns away zero and negative lengths before anything is read.
  if (nbytesKeys < kMinKeyBytes + 4)
    throw Error(fPath, seekKeys, "list of keys of " + std::to_string(nbytesKeys) + " bytes is too short");
  const std::vector<std::uint8_t> bytes = ReadAt(seekKeys, nbytesKeys, "list of keys");
  ByteReader in(bytes.data(), bytes.size(), fPath, seekKeys, true, "list of keys");
  const Key header = ParseKey(in);
  // The list follows the key header, whose KeyLen may exceed what was parsed.
  if (header.fKeylen > nbytesKeys)
    in.Fail("key header of " + std::to_string(header.fKeylen) + " bytes is longer than the list");
  const std::size_t at = static_cast<std::size_t>(header.fKeylen);
  std::vector<std::uint8_t> unpacked;
  // `data` and `size` describe the stored bytes until a compressed list redirects them to
  // `unpacked`. Both vectors are declared outside the branch so that they outlive the reader built
  // on them.
  const std::uint8_t* data = bytes.data() + at;
  std::size_t size = bytes.size() - at;
  if (header.IsCompressed()) {
    // Each entry repeats the header of a record of its own in the file, so a
    // list cannot unpack to more than the file holds; past that it is a
    // crafted list, whose keys would cost ~200 bytes of memory each.
    if (header.fObjlen > fSize)
      in.Fail("unpacks to " + std::to_string(header.fObjlen) + " bytes, more than the whole file (" +
              std::to_string(fSize) + " bytes) can list");
    unpacked = Compression::Unpack(bytes.data() + at, bytes.size() - at, std::size_t(header.fObjlen), in);
    data = unpacked.data();
    size = unpacked.size();
  }
  // For a list stored plain, the base offset makes reader positions match bytes of the file; the
  // flag is false for an unpacked list, where they no longer do.
  ByteReader list(data, size, fPath, seekKeys + header.fKeylen, !header.IsCompressed(), "list of keys");
  const std::size_t n = list.Count(kMinKeyBytes, "keys");
  std::vector<Key> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    keys.push_back(ParseKey(list));
  return keys;
}

namespace {

// Gives back the calling thread's scratch buffers, if they grew unusually
// large, when a record has been decoded (or failed to).
struct TrimScratch {
  ~TrimScratch()
  {
    ScratchBuffer::Record().Trim();
    ScratchBuffer::Payload().Trim();
  }
};

}  // namespace

// The result points into the Record buffer or fBuffer for a plain payload and into the Payload
// buffer for a compressed one. These have to be two buffers, because Unpack reads the record while
// it writes its output.
File::PayloadBytes
File::ReadPayloadBytes(const Key& key) const
{
  const std::string what = "record of key '" + key.fName + "'";
  if (key.fSeekKey <= 0)
    throw Error(fPath, key.fSeekKey, what + " has no position in the file");
  const std::uint8_t* const bytes = ReadAt(key.fSeekKey, key.fNbytes, what.c_str(), ScratchBuffer::Record());
  const std::size_t size = static_cast<std::size_t>(key.fNbytes);
  ByteReader in(bytes, size, fPath, key.fSeekKey, true, what);
  const Key stored = ParseKey(in);
  // A Key can come from the caller, so its lengths are trusted only once they equal those of the
  // header parsed at its position. ParseKey has made sure that Nbytes is not below KeyLen there,
  // so size - at below cannot wrap around.
  if (stored.fName != key.fName || stored.fClassName != key.fClassName || stored.fNbytes != key.fNbytes ||
      stored.fObjlen != key.fObjlen || stored.fKeylen != key.fKeylen)
    throw Error(fPath, key.fSeekKey,
                "corrupt " + what + ": the key header there does not match the directory's list of keys");
  const std::size_t at = static_cast<std::size_t>(key.fKeylen);
  const std::size_t objLen = static_cast<std::size_t>(key.fObjlen);
  if (key.IsCompressed())
    return {Compression::Unpack(bytes + at, size - at, objLen, in, ScratchBuffer::Payload()), objLen};
  return {bytes + at, objLen};
}

std::vector<std::uint8_t>
File::ReadPayload(const Key& key) const
{
  // The guard is destroyed after the returned vector has been built, so the buffers are not
  // trimmed while they are still being copied.
  const TrimScratch trim;
  const PayloadBytes payload = ReadPayloadBytes(key);
  return std::vector<std::uint8_t>(payload.fData, payload.fData + payload.fSize);
}

std::vector<Key>
File::ReadDirectoryKeys(const Key& directory) const
{
  const std::vector<std::uint8_t> payload = ReadPayload(directory);
  ByteReader in(payload.data(), payload.size(), fPath, directory.fSeekKey, false,
                "directory '" + directory.fName + "'");
  const DirectoryRecord record = ParseDirectory(in);
  if (record.fSeekKeys == 0)
    return {};
  return ReadKeysList(record.fSeekKeys, record.fNbytesKeys);
}

// Walks the directories from the top, then picks the key by name and cycle. A missing component
// gives nullopt, whereas a directory record that cannot be read throws.
std::optional<Key>
File::Resolve(const std::string& path) const
{
  const ParsedPath parsed = ParsePath(path);
  const std::vector<Key>* keys = &fKeys;
  std::vector<Key> subdirectory;
  for (const std::string& directory : parsed.fDirectories) {
    // Cycle 0 selects the highest cycle of each directory on the way.
    const Key* key = PickKey(*keys, directory, 0);
    if (!key || !key->IsDirectory())
      return std::nullopt;
    // `key` may point into `subdirectory`, so the next list is read completely into a vector of
    // its own before it replaces the current one.
    std::vector<Key> inner = ReadDirectoryKeys(*key);
    subdirectory.swap(inner);
    keys = &subdirectory;
  }
  const Key* key = nullptr;
  if (parsed.fCycle < 0) {
    return std::nullopt;
  } else if (keys == &fKeys) {
    // Top-level names through the index; the same choice as PickKey among equal names.
    const auto [from, to] = fIndex.equal_range(parsed.fName);
    // equal_range promises no file order, so ties are settled by comparing addresses within fKeys.
    // If positions 2 and 5 both hold "h" with cycle 3, "h;3" gives position 5 and plain "h" gives
    // position 2, just as PickKey would.
    for (auto it = from; it != to; ++it) {
      const Key* candidate = &fKeys[it->second];
      if (parsed.fCycle > 0) {
        if (candidate->fCycle == parsed.fCycle && (!key || candidate > key))
          key = candidate;
      } else if (!key || candidate->fCycle > key->fCycle || (candidate->fCycle == key->fCycle && candidate < key)) {
        key = candidate;
      }
    }
  } else {
    key = PickKey(*keys, parsed.fName, parsed.fCycle);
  }
  if (!key)
    return std::nullopt;
  // The key is returned by value because it may lie in the local `subdirectory`.
  return *key;
}

std::optional<Key>
File::FindKey(const std::string& name) const
{
  return Resolve(name);
}

std::vector<Key>
File::GetListOfKeys(const std::string& directory) const
{
  if (directory.empty())
    return fKeys;
  // The added slash makes ParsePath treat the last component as a directory too. A ';' therefore
  // never starts a cycle here but belongs to the directory's name.
  const ParsedPath parsed = ParsePath(directory + "/");
  std::vector<Key> keys;
  const std::vector<Key>* current = &fKeys;
  for (const std::string& name : parsed.fDirectories) {
    const Key* key = PickKey(*current, name, 0);
    if (!key || !key->IsDirectory())
      throw Error(fPath, "there is no directory '" + directory + "'");
    std::vector<Key> inner = ReadDirectoryKeys(*key);
    keys.swap(inner);
    current = &keys;
  }
  return keys;
}

std::vector<Key>
File::GetListOfKeys(const Key& directory) const
{
  // Without this test the payload of some other object would be parsed as a directory record.
  if (!directory.IsDirectory())
    throw Error(fPath, directory.fSeekKey, "key '" + directory.fName + "' is not a directory");
  return ReadDirectoryKeys(directory);
}

Key
File::GetStreamerInfoKey() const
{
  if (fSeekInfo <= 0)
    throw Error(fPath, "the file has no StreamerInfo record");
  // The header gives only the offset of this record, so its key is read from there instead of
  // being looked up by name.
  return ReadKeyAt(fSeekInfo, "StreamerInfo key");
}

std::vector<StreamerInfo>
File::GetStreamerInfos(int* entries) const
{
  const Key key = GetStreamerInfoKey();
  const std::vector<std::uint8_t> payload = ReadPayload(key);
  ByteReader in(payload.data(), payload.size(), fPath, key.fSeekKey, false, "StreamerInfo list");
  // ROOT counts the class and object references inside a payload from the start of the record, key
  // header included, so the reader needs the header's length to resolve them.
  in.SetTagOffset(key.fKeylen);
  int count = 0;
  std::vector<StreamerInfo> infos = StreamerInfoStreamer::Read(in, count);
  if (entries)
    *entries = count;
  return infos;
}

namespace {

// Turns a payload into a histogram; a type other than Hist1D takes the two-dimensional branch.
template <class T>
std::unique_ptr<T>
Decode(const std::string& path, const Key& key, const std::uint8_t* payload, const std::size_t size)
{
  ByteReader in(payload, size, path, key.fSeekKey, false, "key '" + key.fName + "' (" + key.fClassName + ")");
  in.SetTagOffset(key.fKeylen);
  try {
    if constexpr (std::is_same_v<T, Hist1D>)
      return HistogramStreamer::ReadHist1D(in, key.fClassName);
    else
      return HistogramStreamer::ReadHist2D(in, key.fClassName);
  } catch (const std::invalid_argument& error) {
    // An std::invalid_argument from the decoding is reported as a fault of this key in this file.
    // No return follows, so this relies on Fail throwing.
    in.Fail(error.what());
  }
}

}  // namespace

template <>
std::unique_ptr<Hist1D>
File::Get<Hist1D>(const std::string& name) const
{
  const std::optional<Key> key = Resolve(name);
  if (!key)
    return nullptr;
  // The class is checked before the payload is read, so a key of the wrong class costs neither
  // reading nor unpacking.
  if (key->fClassName != "TH1D" && key->fClassName != "TH1F")
    throw Error(
        fPath, key->fSeekKey,
        "key '" + name + "' is of class " + key->fClassName + ", not a one-dimensional histogram (TH1D or TH1F)");
  // The guard must live until Decode has finished, since the payload lies in buffers that it may
  // release. For the same reason no other record may be read on this thread in between.
  const TrimScratch trim;
  const PayloadBytes payload = ReadPayloadBytes(*key);
  return Decode<Hist1D>(fPath, *key, payload.fData, payload.fSize);
}

// Takes the same steps as the one-dimensional form: an absent key gives nullptr, a key of another
// class throws.
template <>
std::unique_ptr<Hist2D>
File::Get<Hist2D>(const std::string& name) const
{
  const std::optional<Key> key = Resolve(name);
  if (!key)
    return nullptr;
  if (key->fClassName != "TH2D" && key->fClassName != "TH2F")
    throw Error(
        fPath, key->fSeekKey,
        "key '" + name + "' is of class " + key->fClassName + ", not a two-dimensional histogram (TH2D or TH2F)");
  const TrimScratch trim;
  const PayloadBytes payload = ReadPayloadBytes(*key);
  return Decode<Hist2D>(fPath, *key, payload.fData, payload.fSize);
}

}  // namespace rootio
