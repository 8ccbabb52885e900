// SPDX-License-Identifier: BSD-3-Clause
#include <RootIO/AllKeys.h>
#include <RootIO/ByteWriter.h>
#include <RootIO/Compression.h>
#include <RootIO/Error.h>
#include <RootIO/HistogramStreamer.h>
#include <RootIO/StreamerInfoStreamer.h>
#include <RootIO/Writer.h>
#include <utl/AtomicFile.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace rootio {

namespace {

// Builds a ROOT file record by record behind a gap at its start that is filled in last. Writing a
// histogram creates missing directories, streams and possibly compresses the object, appends it
// behind a key and remembers the key for its directory. Closing appends the lists of keys, the
// class descriptions and the free segment, then goes back to put their offsets into the gap and
// the subdirectory records. fEnd is where the next record goes, and Append moves it on.
// Overwriting in place works because the length of these records does not depend on the offsets
// they hold.
constexpr std::int32_t kBegin = 100;
// The file format version written: ROOT 6.24/06, whose class versions are written.
constexpr std::int32_t kFileVersion = 62406;
// Versions of key and directory records with 32-bit offsets. The large format adds 1000, giving
// 1004 and 1005, which tells readers to expect 64-bit offsets.
constexpr std::int16_t kKeyVersion = 4;
constexpr std::int16_t kDirectoryVersion = 5;
// Payloads this short are stored as they are, as ROOT does.
constexpr std::size_t kMinCompressSize = 256;
// Largest end of a file in the small format, 2147483647; Append enforces it.
constexpr std::int64_t kMaxSmallFile = std::numeric_limits<std::int32_t>::max();

// ROOT's TDatime packing.
std::uint32_t
PackedNow()
{
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  // From the top bit down: 6 bits of years since 1995, 4 of month, 5 of day, 5 of hour, 6 of
  // minute, 6 of second. tm_year counts from 1900 and tm_mon from 0, hence the corrections.
  // 2024-03-15 10:20:30 has year field 29 and packs to 1960748318. The year field runs out after
  // 2058.
  return std::uint32_t(utc.tm_year + 1900 - 1995) << 26 | std::uint32_t(utc.tm_mon + 1) << 22 |
         std::uint32_t(utc.tm_mday) << 17 | std::uint32_t(utc.tm_hour) << 12 | std::uint32_t(utc.tm_min) << 6 |
         std::uint32_t(utc.tm_sec);
}

// Length of the header that KeyHeader writes for these strings: 26 fixed bytes, or 34 with 64-bit
// offsets, plus the strings as streamed. The class TH1D with name "h" and an empty title takes 26
// + 5 + 2 + 1 = 34 bytes. The sum has to follow KeyHeader field by field, since payload positions
// are computed from it.
std::int32_t
KeyLength(const std::string& className, const std::string& name, const std::string& title, bool large)
{
  ByteWriter strings;
  strings.String(className);
  strings.String(name);
  strings.String(title);
  return static_cast<std::int32_t>(4 + 2 + 4 + 4 + 2 + 2 + (large ? 16 : 8) + strings.GetPos());
}

// What no name may hold: a null byte ends a name for ROOT's readers (and
// our Python reader refuses it), ';' starts a cycle; and '/' a directory,
// for the names of histograms (the first three).
constexpr char kNotInNames[] = {';', '\0', '/'};

// A name for a message: a null byte would end it.
std::string
Quoted(std::string name)
{
  // The search resumes at the same index: the backslash and the digit put there hold no null byte,
  // so the loop moves on to the next one.
  for (std::size_t at = name.find('\0'); at != std::string::npos; at = name.find('\0', at))
    name.replace(at, 1, "\\0");
  return "'" + name + "'";
}

}  // namespace

// Opens the output and reserves the start of the file. An unsupported compression setting is
// refused before the file is created. The time stamp is taken once, so the keys and directories of
// a file all carry the same one.
Writer::Writer(const std::string& path, int compression, bool largeFormat) :
  fPath(path), fCompression(compression), fLarge(largeFormat)
{
  if (!Compression::IsSupportedSetting(compression))
    throw std::invalid_argument("rootio::Writer: unsupported compression setting " + std::to_string(compression));
  const std::size_t slash = path.rfind('/');
  fFileName = slash == std::string::npos ? path : path.substr(slash + 1);
  try {
    fOut = std::make_unique<utl::AtomicFile>(path);
  } catch (const std::system_error& error) {
    throw Error(path, "cannot create the file: " + error.code().message());
  }
  fDatime = PackedNow();
  // A version-1 UUID is not needed by readers; a hash of path and time keeps files distinct.
  const auto seed =
      std::hash<std::string>{}(path + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
  // The eight bytes of the seed are used twice, and the XOR with i * 37 makes the halves differ.
  // Bytes 1 and 9 both start from seed byte 1 but are combined with 37 and with 77, the low byte
  // of 333.
  for (int i = 0; i < 16; ++i)
    fUUID[i] = static_cast<std::uint8_t>(seed >> (8 * (i % 8)) ^ (i * 37));
  // Header and top directory are written for real at Close; reserve their room.
  fTopKeylen = KeyLength("TFile", fFileName, "", fLarge);
  ByteWriter names;
  names.String(fFileName);
  names.String("");
  fNbytesName = fTopKeylen + static_cast<std::int32_t>(names.GetPos());
  // The gap has to be exactly as long as what FileStart returns, or Close would overwrite the
  // first record or leave a hole. For a small file named "a.root" the key takes 40 bytes, name and
  // title 8 and the directory record 60, so 100 + 48 + 60 = 208 bytes are reserved.
  const std::size_t reserved = std::size_t(kBegin) + std::size_t(fNbytesName) + DirectoryRecord(0, 0).size();
  Append(std::vector<std::uint8_t>(reserved, 0));
}

// Writes a file offset in the width of the chosen format. The narrowing cast holds because Append
// keeps a small file within 32 bits.
void
Writer::Seek(ByteWriter& out, std::int64_t offset) const
{
  if (fLarge)
    out.I64(offset);
  else
    out.I32(static_cast<std::int32_t>(offset));
}

Writer::~Writer()
{
  // Unwinding from an error: the old file stays, the unfinished one goes.
  if (std::uncaught_exceptions() > fUncaughtAtStart)
    return;
  // An exception must not leave a destructor, so a failure here goes unreported; callers that need
  // to know call Close themselves. After an explicit Close, even one that threw, the call returns
  // at once.
  try {
    Close();
  } catch (...) {
  }
}

// Writes all bytes at a given offset without touching fEnd, which lets Close go back to earlier
// records. Commit releases fOut, so a later call ends in the first error.
void
Writer::WriteAt(const std::int64_t offset, const std::vector<std::uint8_t>& bytes)
{
  if (!fOut)
    throw Error(fPath, offset, "write after Close");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // pwrite may take fewer bytes than asked, so the loop goes on behind those already written. An
    // interrupted call is repeated.
    const ssize_t n = ::pwrite(fOut->GetDescriptor(), bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(offset + std::int64_t(done)));
    if (n < 0 && errno == EINTR)
      continue;
    // A return of 0 sets no errno, so it is reported as an I/O error instead of being tried again
    // without end.
    if (n <= 0)
      throw Error(fPath, offset + std::int64_t(done),
                  "write failed: " + std::error_code(n < 0 ? errno : EIO, std::generic_category()).message());
    done += static_cast<std::size_t>(n);
  }
}

// Adds bytes at the end of the file. The limit is tested before anything is written: with fEnd at
// 2147483000, 647 more bytes fit the small format and 648 are refused. fEnd moves after the write
// has succeeded.
void
Writer::Append(const std::vector<std::uint8_t>& bytes)
{
  if (!fLarge && fEnd + std::int64_t(bytes.size()) > kMaxSmallFile)
    throw Error(fPath, fEnd, "the file would exceed 2 GiB; write it with the large (64-bit) format");
  WriteAt(fEnd, bytes);
  fEnd += std::int64_t(bytes.size());
}

// Streams a key header. The same bytes stand in front of the record and again in the directory's
// keys list, so the key must have its final sizes when this is called. The length has to come out
// as KeyLength computed it.
std::vector<std::uint8_t>
Writer::KeyHeader(const KeyRecord& key, std::int64_t seekPdir) const
{
  ByteWriter out;
  out.I32(key.fNbytes);
  out.I16(fLarge ? kKeyVersion + 1000 : kKeyVersion);
  out.I32(key.fObjlen);
  out.U32(fDatime);
  out.I16(static_cast<std::int16_t>(key.fKeylen));
  out.I16(static_cast<std::int16_t>(key.fCycle));
  Seek(out, key.fSeekKey);
  Seek(out, seekPdir);
  out.String(key.fClassName);
  out.String(key.fName);
  out.String(key.fTitle);
  return out.GetBytes();
}

// Appends one record, key header and payload, and returns its key for the caller to list. With a
// compression of 0 the payload is stored as given, which records that are patched or read back by
// fixed size rely on.
Writer::KeyRecord
Writer::WriteRecord(const std::string& className, const std::string& name, const std::string& title, int cycle,
                    const std::vector<std::uint8_t>& payload, int compression, std::int64_t seekPdir)
{
  // The record will start at the present fEnd, so nothing may be appended between this line and
  // the Append below. The two sizes are filled in once the stored length is known.
  KeyRecord key{className, name, title, cycle, 0, 0, KeyLength(className, name, title, fLarge), fEnd, seekPdir};
  // The header stores its own length in 16 bits.
  if (key.fKeylen > std::numeric_limits<std::int16_t>::max())
    throw Error(fPath, fEnd, "name and title of '" + name.substr(0, 64) + "' are too long for a key");
  if (payload.size() > Compression::kMaxObjectSize)
    throw Error(fPath, fEnd, "object '" + name + "' of " + std::to_string(payload.size()) + " bytes is too large");
  std::vector<std::uint8_t> packed;
  if (compression != 0 && payload.size() > kMinCompressSize)
    packed = Compression::Pack(payload, compression);
  // An empty result of packing means that the payload is stored as it is. With a header of 60
  // bytes, 1000 bytes packed to 400 give fNbytes 460 and fObjlen 1000, and Key::IsCompressed finds
  // 1000 > 400; stored raw, fNbytes is 1060 and the two sides are equal.
  const std::vector<std::uint8_t>& stored = packed.empty() ? payload : packed;
  key.fObjlen = static_cast<std::int32_t>(payload.size());
  key.fNbytes = key.fKeylen + static_cast<std::int32_t>(stored.size());
  std::vector<std::uint8_t> record = KeyHeader(key, seekPdir);
  record.insert(record.end(), stored.begin(), stored.end());
  Append(record);
  return key;
}

// Finds the list of keys of a directory, creating missing levels on the way, and returns the
// offset of its record in `seekDir`. An empty path means the top directory at kBegin. Keys written
// into a directory carry that offset as their parent.
std::vector<Writer::KeyRecord>&
Writer::KeysOf(const std::string& path, std::int64_t& seekDir)
{
  seekDir = kBegin;
  if (path.empty())
    return fKeys;
  // A path has one level more than it has slashes, so "a/b/c" counts 2 and is 3 deep.
  if (std::count(path.begin(), path.end(), '/') >= kMaxDirectoryDepth)
    throw std::invalid_argument("rootio::Writer: directory '" + path + "' is nested more than " +
                                std::to_string(kMaxDirectoryDepth) + " deep, more than readers take");
  std::vector<KeyRecord>* keys = &fKeys;
  std::string done;
  std::size_t from = 0;
  // The bound includes path.size() so that a trailing slash yields an empty last name, which is
  // refused like an empty name between two slashes.
  while (from <= path.size()) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    // The first two characters of kNotInNames are tested; the slash cannot occur in a name that
    // was cut at slashes.
    if (name.empty() || name.find_first_of(kNotInNames, 0, 2) != std::string::npos)
      throw std::invalid_argument("rootio::Writer: bad directory name " + Quoted(path));
    done += (done.empty() ? "" : "/") + name;
    const auto found = fDirectoryIndex.find(done);
    Directory* directory = found == fDirectoryIndex.end() ? nullptr : found->second;
    if (!directory) {
      if (fCycles.count(done))
        throw std::invalid_argument("rootio::Writer: directory '" + done + "' has the name of a histogram");
      // Its record is written now and completed at Close, once its keys are known.
      Directory made{done, fEnd, KeyLength("TDirectoryFile", name, name, fLarge), seekDir, {}};
      // Goes out uncompressed and with zeros for the keys list. WriteSubdirectoryKeys later
      // overwrites it with a record of the same length.
      const std::vector<std::uint8_t> record = SubdirectoryRecord(made, 0, 0);
      keys->push_back(WriteRecord("TDirectoryFile", name, name, 1, record, 0, seekDir));
      // The index and `keys` hold addresses of elements of fDirectories, so that container must
      // not move its elements when it grows.
      fDirectories.push_back(made);
      directory = &fDirectories.back();
      fDirectoryIndex.emplace(done, directory);
      // Marks the path as taken by a directory, so that WriteHistogram refuses a histogram of that
      // name.
      fCycles.emplace(done, kDirectoryCycle);
    }
    // The directory just found or made becomes the parent of the next level.
    seekDir = directory->fSeekDir;
    keys = &directory->fKeys;
    from = slash + 1;
  }
  return *keys;
}

template <class H>
void
Writer::WriteHistogram(const H& hist, const char* className, const std::string& directory)
{
  // Checks come before the first byte of the histogram is written: an open file, a usable name, a
  // free path and a cycle that fits 16 bits.
  if (fClosed)
    throw Error(fPath, "cannot write '" + hist.GetName() + "': the file is closed");
  // Readers take '/' for a directory and ';' for a cycle.
  if (hist.GetName().empty() || hist.GetName().find_first_of(kNotInNames, 0, 3) != std::string::npos)
    throw std::invalid_argument("rootio::Writer: histogram name " + Quoted(hist.GetName()) +
                                " must be non-empty and hold no '/', ';' or null byte");
  std::int64_t seekDir = 0;
  std::vector<KeyRecord>& keys = KeysOf(directory, seekDir);
  const std::string path = directory.empty() ? hist.GetName() : directory + "/" + hist.GetName();
  // A path written before gets the next cycle, so a second "h" in the same directory is stored
  // beside the first as cycle 2.
  const auto previous = fCycles.find(path);
  int cycle = 1;
  if (previous != fCycles.end()) {
    if (previous->second == kDirectoryCycle)
      throw std::invalid_argument("rootio::Writer: histogram '" + hist.GetName() + "' has the name of a directory");
    cycle = previous->second + 1;
  }
  if (cycle > std::numeric_limits<std::int16_t>::max())
    throw std::invalid_argument("rootio::Writer: more than 32767 cycles of '" + hist.GetName() + "'");
  // The writer is given the header length because ROOT counts the positions of class references in
  // an object from the start of its key, not of its payload.
  const std::int32_t keylen = KeyLength(className, hist.GetName(), hist.GetTitle(), fLarge);
  ByteWriter out(keylen);
  HistogramStreamer::Write(out, hist);
  keys.push_back(WriteRecord(className, hist.GetName(), hist.GetTitle(), cycle, out.GetBytes(), fCompression, seekDir));
  // Set after the record is written, so a failed write does not use up a cycle.
  fCycles[path] = cycle;
}

void
Writer::Write(const Hist1D& hist, const std::string& directory)
{
  WriteHistogram(hist, "TH1D", directory);
  // Close uses this to decide which class descriptions go into the file.
  fHas1D = true;
}

void
Writer::Write(const Hist2D& hist, const std::string& directory)
{
  WriteHistogram(hist, "TH2D", directory);
  fHas2D = true;
}

// The directory record that follows a subdirectory's key. It is 60 bytes in both formats: the
// large one spends 12 more on its three offsets, the small one pads with three zero words. Equal
// length for any arguments is what allows the later overwrite.
std::vector<std::uint8_t>
Writer::SubdirectoryRecord(const Directory& directory, std::int64_t seekKeys, std::int32_t nbytesKeys) const
{
  ByteWriter out;
  out.I16(fLarge ? kDirectoryVersion + 1000 : kDirectoryVersion);
  out.U32(fDatime);
  out.U32(fDatime);
  out.I32(nbytesKeys);
  out.I32(directory.fKeylen);  // fNbytesName: the record follows the key header
  Seek(out, directory.fSeekDir);
  Seek(out, directory.fSeekParent);
  Seek(out, seekKeys);
  out.U16(1);
  out.Bytes(fUUID, 16);
  // Room ROOT keeps for the seeks to become 64-bit.
  if (!fLarge)
    for (int i = 0; i < 3; ++i)
      out.I32(0);
  return out.GetBytes();
}

// The same record for the top directory, which has no parent and is found behind the file's name
// and title. Called with zeros in the constructor for its size, and from FileStart with the real
// keys list.
std::vector<std::uint8_t>
Writer::DirectoryRecord(std::int64_t seekKeys, std::int32_t nbytesKeys) const
{
  ByteWriter out;
  out.I16(fLarge ? kDirectoryVersion + 1000 : kDirectoryVersion);
  out.U32(fDatime);
  out.U32(fDatime);
  out.I32(nbytesKeys);
  out.I32(fNbytesName);
  Seek(out, kBegin);  // fSeekDir
  Seek(out, 0);       // fSeekParent
  Seek(out, seekKeys);
  out.U16(1);  // UUID version
  out.Bytes(fUUID, 16);
  // Room ROOT keeps for the seeks to become 64-bit.
  if (!fLarge)
    for (int i = 0; i < 3; ++i)
      out.I32(0);
  return out.GetBytes();
}

// Completes the file; further calls do nothing. fClosed is set first, so a failure midway is not
// followed by a second attempt from the destructor.
void
Writer::Close()
{
  if (fClosed)
    return;
  fClosed = true;
  // After the histograms, in file order: the subdirectories' and the top
  // directory's keys lists, the StreamerInfo, the free segments; then the
  // header and top directory at the start, which point at all of them.
  WriteSubdirectoryKeys();
  const KeyRecord keysKey = WriteKeysList("TFile", fFileName, "", fKeys, kBegin);
  const KeyRecord infoKey = WriteStreamerInfo();
  const KeyRecord freeKey = WriteFreeSegments();
  const std::int64_t end = fEnd;
  // This comes last because the header stores fEnd, which is final once the free segment is
  // written.
  WriteAt(0, FileStart(keysKey, infoKey, freeKey));
  Commit();
  fEnd = end;
}

std::vector<std::uint8_t>
Writer::KeysList(const std::vector<KeyRecord>& keys) const
{
  // The number of keys, then their headers.
  ByteWriter list;
  list.I32(static_cast<std::int32_t>(keys.size()));
  for (const KeyRecord& key : keys) {
    const std::vector<std::uint8_t> header = KeyHeader(key, key.fSeekPdir);
    list.Bytes(header.data(), header.size());
  }
  return list.GetBytes();
}

// The key of a keys list repeats the class, name and title of its directory. A directory without
// keys still gets a list, whose payload is the count 0.
Writer::KeyRecord
Writer::WriteKeysList(const std::string& className, const std::string& name, const std::string& title,
                      const std::vector<KeyRecord>& keys, const std::int64_t seekPdir)
{
  return WriteRecord(className, name, title, 1, KeysList(keys), 0, seekPdir);
}

void
Writer::WriteSubdirectoryKeys()
{
  // Each subdirectory's record, written when it was made, learns where its
  // keys list is.
  for (const Directory& directory : fDirectories) {
    const std::size_t slash = directory.fPath.rfind('/');
    const std::string name = slash == std::string::npos ? directory.fPath : directory.fPath.substr(slash + 1);
    const KeyRecord list = WriteKeysList("TDirectoryFile", name, name, directory.fKeys, directory.fSeekDir);
    // The directory record starts right behind its key, so the key itself stays untouched.
    WriteAt(directory.fSeekDir + directory.fKeylen, SubdirectoryRecord(directory, list.fSeekKey, list.fNbytes));
  }
}

Writer::KeyRecord
Writer::WriteStreamerInfo()
{
  // zlib-compressed whenever the file is compressed (as ROOT 6.10 does for LZ4 files).
  const std::int32_t infoKeylen = KeyLength("TList", "StreamerInfo", "Doubly linked list", fLarge);
  ByteWriter infos(infoKeylen);
  StreamerInfoStreamer::Write(infos, StreamerInfoStreamer::ForHistograms(fHas1D, fHas2D));
  // A setting is 100 times the algorithm plus the level, and a value below 100 is a level alone.
  // Both 404 and 4 give level 4 and are written as 104.
  const int level = fCompression < 100 ? fCompression : fCompression % 100;
  return WriteRecord("TList", "StreamerInfo", "Doubly linked list", 1, infos.GetBytes(),
                     fCompression == 0 ? 0 : 100 + level, kBegin);
}

Writer::KeyRecord
Writer::WriteFreeSegments()
{
  // One segment, from the end of the file on (64-bit numbers in the large format).
  const std::int64_t seekFree = fEnd;
  const std::int32_t freeKeylen = KeyLength("TFile", fFileName, "", fLarge);
  ByteWriter segments;
  segments.I16(fLarge ? 1001 : 1);
  // The free space starts behind this very record, whose payload is 2 + 4 + 4 = 10 bytes, or 2 + 8
  // + 8 = 18 in the large format. A record at 5000 with a 40-byte key gives 5050, which is also
  // fEnd after the append. A change to the payload has to change these numbers.
  Seek(segments, seekFree + freeKeylen + (fLarge ? 18 : 10));
  Seek(segments, 2000000000);
  return WriteRecord("TFile", fFileName, "", 1, segments.GetBytes(), 0, kBegin);
}

// Builds everything that goes into the gap reserved by the constructor. It takes the keys of the
// three closing records for their offsets and sizes.
std::vector<std::uint8_t>
Writer::FileStart(const KeyRecord& keysKey, const KeyRecord& infoKey, const KeyRecord& freeKey) const
{
  ByteWriter header;
  header.Bytes(reinterpret_cast<const std::uint8_t*>("root"), 4);
  header.I32(fLarge ? kFileVersion + 1000000 : kFileVersion);
  header.I32(kBegin);
  Seek(header, fEnd);
  Seek(header, freeKey.fSeekKey);
  header.I32(freeKey.fNbytes);
  header.I32(1);  // nfree
  header.I32(fNbytesName);
  header.U8(fLarge ? 8 : 4);  // fUnits: bytes of an offset
  header.I32(fCompression);
  Seek(header, infoKey.fSeekKey);
  header.I32(infoKey.fNbytes);
  header.U16(1);
  header.Bytes(fUUID, 16);
  std::vector<std::uint8_t> start = header.GetBytes();
  // The fields take 63 bytes, or 75 in the large format; zeros fill the rest up to the first key.
  start.resize(kBegin, 0);

  // The top directory at kBegin: its key, the file's name and title, the TDirectory record.
  ByteWriter top;
  const std::vector<std::uint8_t> directory = DirectoryRecord(keysKey.fSeekKey, keysKey.fNbytes);
  KeyRecord topKey{"TFile", fFileName, "", 1, 0, 0, fTopKeylen, kBegin, 0};
  // The payload of this key is the name and title plus the directory record. For "a.root" that is
  // 8 + 60 = 68 bytes, so fNbytes is 108 and the whole start 208 bytes, as reserved.
  topKey.fObjlen = fNbytesName - fTopKeylen + static_cast<std::int32_t>(directory.size());
  topKey.fNbytes = fTopKeylen + topKey.fObjlen;
  top.Bytes(KeyHeader(topKey, 0).data(), KeyHeader(topKey, 0).size());
  top.String(fFileName);
  top.String("");
  top.Bytes(directory.data(), directory.size());
  start.insert(start.end(), top.GetBytes().begin(), top.GetBytes().end());
  return start;
}

// Finishes the output file and releases it on success and on failure alike, so that no write can
// follow. A system error is passed on as an Error that names the path.
void
Writer::Commit()
{
  try {
    fOut->Commit();
  } catch (const std::system_error& error) {
    fOut.reset();
    throw Error(fPath, 0, "cannot complete the file: " + error.code().message());
  }
  fOut.reset();
}

}  // namespace rootio
