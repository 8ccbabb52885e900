#include <RootIO/ByteWriter.h>
#include <RootIO/Compression.h>
#include <RootIO/Error.h>
#include <RootIO/HistogramStreamer.h>
#include <RootIO/StreamerInfoStreamer.h>
#include <RootIO/Writer.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>

namespace rootio {

namespace {

constexpr std::int32_t kBegin = 100;
// The file format version written: ROOT 6.24/06, whose class versions are written.
constexpr std::int32_t kFileVersion = 62406;
constexpr std::int16_t kKeyVersion = 4;
constexpr std::int16_t kDirectoryVersion = 5;
// Payloads this short are stored as they are, as ROOT does.
constexpr std::size_t kMinCompressSize = 256;
constexpr std::int64_t kMaxSmallFile = std::numeric_limits<std::int32_t>::max();

// ROOT's TDatime packing.
std::uint32_t
PackedNow()
{
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return std::uint32_t(utc.tm_year + 1900 - 1995) << 26 | std::uint32_t(utc.tm_mon + 1) << 22 |
         std::uint32_t(utc.tm_mday) << 17 | std::uint32_t(utc.tm_hour) << 12 | std::uint32_t(utc.tm_min) << 6 |
         std::uint32_t(utc.tm_sec);
}

std::int32_t
KeyLength(const std::string& className, const std::string& name, const std::string& title)
{
  ByteWriter strings;
  strings.String(className);
  strings.String(name);
  strings.String(title);
  return static_cast<std::int32_t>(4 + 2 + 4 + 4 + 2 + 2 + 4 + 4 + strings.GetPos());
}

}  // namespace

Writer::Writer(const std::string& path, int compression) : fPath(path), fCompression(compression)
{
  if (!Compression::IsSupportedSetting(compression))
    throw std::invalid_argument("rootio::Writer: unsupported compression setting " + std::to_string(compression));
  const std::size_t slash = path.rfind('/');
  fFileName = slash == std::string::npos ? path : path.substr(slash + 1);
  fOut.open(path, std::ios::binary | std::ios::trunc);
  if (!fOut)
    throw Error(path, "cannot create the file");
  fDatime = PackedNow();
  // A version-1 UUID is not needed by readers; a hash of path and time keeps files distinct.
  const auto seed =
      std::hash<std::string>{}(path + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()));
  for (int i = 0; i < 16; ++i)
    fUUID[i] = static_cast<std::uint8_t>(seed >> (8 * (i % 8)) ^ (i * 37));
  // Header and top directory are written for real at Close; reserve their room.
  fTopKeylen = KeyLength("TFile", fFileName, "");
  ByteWriter names;
  names.String(fFileName);
  names.String("");
  fNbytesName = fTopKeylen + static_cast<std::int32_t>(names.GetPos());
  const std::size_t reserved = std::size_t(kBegin) + std::size_t(fNbytesName) + DirectoryRecord(0, 0).size();
  Append(std::vector<std::uint8_t>(reserved, 0));
}

Writer::~Writer()
{
  try {
    Close();
  } catch (...) {
  }
}

void
Writer::Append(const std::vector<std::uint8_t>& bytes)
{
  if (fEnd + std::int64_t(bytes.size()) > kMaxSmallFile)
    throw Error(fPath, fEnd, "the file would exceed 2 GiB, which this writer does not support");
  fOut.seekp(fEnd);
  fOut.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!fOut)
    throw Error(fPath, fEnd, "write failed");
  fEnd += std::int64_t(bytes.size());
}

std::vector<std::uint8_t>
Writer::KeyHeader(const KeyRecord& key, std::int64_t seekPdir) const
{
  ByteWriter out;
  out.I32(key.fNbytes);
  out.I16(kKeyVersion);
  out.I32(key.fObjlen);
  out.U32(fDatime);
  out.I16(static_cast<std::int16_t>(key.fKeylen));
  out.I16(static_cast<std::int16_t>(key.fCycle));
  out.I32(static_cast<std::int32_t>(key.fSeekKey));
  out.I32(static_cast<std::int32_t>(seekPdir));
  out.String(key.fClassName);
  out.String(key.fName);
  out.String(key.fTitle);
  return out.GetBytes();
}

Writer::KeyRecord
Writer::WriteRecord(const std::string& className, const std::string& name, const std::string& title, int cycle,
                    const std::vector<std::uint8_t>& payload, int compression, std::int64_t seekPdir)
{
  KeyRecord key{className, name, title, cycle, 0, 0, KeyLength(className, name, title), fEnd};
  if (key.fKeylen > std::numeric_limits<std::int16_t>::max())
    throw Error(fPath, fEnd, "name and title of '" + name.substr(0, 64) + "' are too long for a key");
  if (payload.size() > Compression::kMaxObjectSize)
    throw Error(fPath, fEnd, "object '" + name + "' of " + std::to_string(payload.size()) + " bytes is too large");
  std::vector<std::uint8_t> packed;
  if (compression != 0 && payload.size() > kMinCompressSize)
    packed = Compression::Pack(payload, compression);
  const std::vector<std::uint8_t>& stored = packed.empty() ? payload : packed;
  key.fObjlen = static_cast<std::int32_t>(payload.size());
  key.fNbytes = key.fKeylen + static_cast<std::int32_t>(stored.size());
  std::vector<std::uint8_t> record = KeyHeader(key, seekPdir);
  record.insert(record.end(), stored.begin(), stored.end());
  Append(record);
  return key;
}

template <class H>
void
Writer::WriteHistogram(const H& hist, const char* className)
{
  if (fClosed)
    throw Error(fPath, "cannot write '" + hist.GetName() + "': the file is closed");
  int cycle = 1;
  for (const KeyRecord& key : fKeys)
    if (key.fName == hist.GetName() && key.fCycle >= cycle)
      cycle = key.fCycle + 1;
  const std::int32_t keylen = KeyLength(className, hist.GetName(), hist.GetTitle());
  ByteWriter out(keylen);
  HistogramStreamer::Write(out, hist);
  fKeys.push_back(WriteRecord(className, hist.GetName(), hist.GetTitle(), cycle, out.GetBytes(), fCompression, kBegin));
}

void
Writer::Write(const Hist1D& hist)
{
  WriteHistogram(hist, "TH1D");
  fHas1D = true;
}

void
Writer::Write(const Hist2D& hist)
{
  WriteHistogram(hist, "TH2D");
  fHas2D = true;
}

std::vector<std::uint8_t>
Writer::DirectoryRecord(std::int64_t seekKeys, std::int32_t nbytesKeys) const
{
  ByteWriter out;
  out.I16(kDirectoryVersion);
  out.U32(fDatime);
  out.U32(fDatime);
  out.I32(nbytesKeys);
  out.I32(fNbytesName);
  out.I32(kBegin);  // fSeekDir
  out.I32(0);       // fSeekParent
  out.I32(static_cast<std::int32_t>(seekKeys));
  out.U16(1);  // UUID version
  out.Bytes(fUUID, 16);
  // Room ROOT keeps for the seeks to become 64-bit.
  for (int i = 0; i < 3; ++i)
    out.I32(0);
  return out.GetBytes();
}

void
Writer::Close()
{
  if (fClosed)
    return;
  fClosed = true;

  // The keys list: a key header, the number of keys, their headers.
  const std::int64_t seekKeys = fEnd;
  ByteWriter list;
  list.I32(static_cast<std::int32_t>(fKeys.size()));
  for (const KeyRecord& key : fKeys)
    list.Bytes(KeyHeader(key, kBegin).data(), KeyHeader(key, kBegin).size());
  const KeyRecord keysKey = WriteRecord("TFile", fFileName, "", 1, list.GetBytes(), 0, kBegin);

  // StreamerInfo, zlib-compressed whenever the file is compressed (as ROOT 6.10 does for LZ4 files).
  const std::int64_t seekInfo = fEnd;
  const std::int32_t infoKeylen = KeyLength("TList", "StreamerInfo", "Doubly linked list");
  ByteWriter infos(infoKeylen);
  StreamerInfoStreamer::Write(infos, StreamerInfoStreamer::ForHistograms(fHas1D, fHas2D));
  const int level = fCompression < 100 ? fCompression : fCompression % 100;
  const KeyRecord infoKey = WriteRecord("TList", "StreamerInfo", "Doubly linked list", 1, infos.GetBytes(),
                                        fCompression == 0 ? 0 : 100 + level, kBegin);

  // Free segments: one, from the end of the file on.
  const std::int64_t seekFree = fEnd;
  const std::int32_t freeKeylen = KeyLength("TFile", fFileName, "");
  ByteWriter segments;
  segments.I16(1);
  segments.I32(static_cast<std::int32_t>(seekFree + freeKeylen + 10));
  segments.I32(2000000000);
  const KeyRecord freeKey = WriteRecord("TFile", fFileName, "", 1, segments.GetBytes(), 0, kBegin);

  // Top directory: its key, the file's name and title, the TDirectory record.
  ByteWriter top;
  const std::vector<std::uint8_t> directory = DirectoryRecord(seekKeys, keysKey.fNbytes);
  KeyRecord topKey{"TFile", fFileName, "", 1, 0, 0, fTopKeylen, kBegin};
  topKey.fObjlen = fNbytesName - fTopKeylen + static_cast<std::int32_t>(directory.size());
  topKey.fNbytes = fTopKeylen + topKey.fObjlen;
  top.Bytes(KeyHeader(topKey, 0).data(), KeyHeader(topKey, 0).size());
  top.String(fFileName);
  top.String("");
  top.Bytes(directory.data(), directory.size());

  ByteWriter header;
  header.Bytes(reinterpret_cast<const std::uint8_t*>("root"), 4);
  header.I32(kFileVersion);
  header.I32(kBegin);
  header.I32(static_cast<std::int32_t>(fEnd));
  header.I32(static_cast<std::int32_t>(seekFree));
  header.I32(freeKey.fNbytes);
  header.I32(1);  // nfree
  header.I32(fNbytesName);
  header.U8(4);  // fUnits
  header.I32(fCompression);
  header.I32(static_cast<std::int32_t>(seekInfo));
  header.I32(infoKey.fNbytes);
  header.U16(1);
  header.Bytes(fUUID, 16);
  std::vector<std::uint8_t> start = header.GetBytes();
  start.resize(kBegin, 0);
  start.insert(start.end(), top.GetBytes().begin(), top.GetBytes().end());

  const std::int64_t end = fEnd;
  fOut.seekp(0);
  fOut.write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
  fOut.close();
  if (!fOut)
    throw Error(fPath, 0, "cannot complete the file (write or close failed)");
  fEnd = end;
}

}  // namespace rootio
