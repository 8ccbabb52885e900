// SPDX-License-Identifier: BSD-3-Clause
// What a crafted file can make the reader and the writer spend is bounded by
// the file: a compressed list of keys may not unpack to more keys than the
// file has room for, and listing or writing many directories costs time in
// proportion to their number. These run in a test program of their own whose
// CTest timeout stops the quadratic listing (tens of seconds for 64 000
// directories) that they guard against.

#include <RootIO/AllKeys.h>
#include <RootIO/Compression.h>
#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t>
ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t
GetU32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

void
PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    bytes[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

// A small file of one histogram whose top directory points at a new,
// compressed list of `copies` copies of that histogram's key: a few kB on
// disk that unpack to `copies` keys.
std::vector<std::uint8_t>
CopiedKeysFile(std::uint32_t copies)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "one.root").string();
  {
    rootio::Writer out(path, 0);
    out.Write(rootio::Hist1D("h", "one", 4, 0, 4));
    out.Close();
  }
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  const rootio::Key key = *rootio::File::OpenBuffer(bytes, "one")->FindKey("h");
  std::vector<std::uint8_t> list(4);
  PutU32(list, 0, copies);
  for (std::uint32_t i = 0; i < copies; ++i)
    list.insert(list.end(), bytes.begin() + key.fSeekKey, bytes.begin() + key.fSeekKey + key.fKeylen);
  std::vector<std::uint8_t> packed = rootio::Compression::Pack(list, 109);
  if (packed.empty())  // too short to gain: stored as it is
    packed = list;

  // The top directory record follows fBegin + fNbytesName (32-bit seeks).
  const std::size_t directory = GetU32(bytes, 8) + GetU32(bytes, 28);
  const std::size_t oldList = GetU32(bytes, directory + 26);
  // The new list: the old list's key header with its sizes and position changed.
  const std::uint16_t keylen = std::uint16_t(bytes[oldList + 14] << 8 | bytes[oldList + 15]);
  std::vector<std::uint8_t> header(bytes.begin() + oldList, bytes.begin() + oldList + keylen);
  const std::size_t at = bytes.size();
  PutU32(header, 0, std::uint32_t(keylen + packed.size()));
  PutU32(header, 6, std::uint32_t(list.size()));
  PutU32(header, 18, std::uint32_t(at));
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  PutU32(bytes, directory + 10, std::uint32_t(keylen + packed.size()));
  PutU32(bytes, directory + 26, std::uint32_t(at));
  return bytes;
}

TEST(BoundedCost, CompressedKeyListsUnpackToNoMoreThanTheFile)
{
  // A handful of copies still fits in what the file could list.
  EXPECT_EQ(rootio::File::OpenBuffer(CopiedKeysFile(3), "three")->GetListOfKeys().size(), 3u);
  // 300 000 keys (11 MB) from a file of 20 kB: refused in one line before
  // they are made.
  const std::vector<std::uint8_t> crafted = CopiedKeysFile(300000);
  ASSERT_LT(crafted.size(), 100000u);
  try {
    rootio::File::OpenBuffer(crafted, "crafted");
    FAIL() << "no exception";
  } catch (const rootio::Error& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("more than the whole file"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Many subdirectories, each with a histogram: written, listed and read back
// with each lookup costing the same whatever the number of directories.
TEST(BoundedCost, ManyDirectoriesAreWrittenAndListedInLinearTime)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "many.root").string();
  constexpr int kDirectories = 64000;
  {
    rootio::Writer out(path, 0);
    rootio::Hist1D h("h", "", 1, 0, 1);
    for (int i = 0; i < kDirectories; ++i)
      out.Write(h, "d" + std::to_string(i));
    out.Write(h, "d0");  // cycle 2 of the first directory's histogram
    out.Close();
  }
  const auto file = rootio::File::Open(path);
  const std::vector<rootio::ListedKey> keys = rootio::ListAllKeys(*file);
  ASSERT_EQ(keys.size(), 2u * kDirectories + 1);
  EXPECT_EQ(keys[0].fPath, "d0");
  EXPECT_EQ(keys[1].fPath, "d0/h");
  EXPECT_EQ(keys[2].fPath, "d0/h");
  EXPECT_EQ(keys[2].fKey.fCycle, 2);
  EXPECT_EQ(keys.back().fPath, "d" + std::to_string(kDirectories - 1) + "/h");
  EXPECT_TRUE(file->Get<rootio::Hist1D>("d63999/h"));
}

// A file whose many directories all point at one list of keys lists no more
// keys than its size allows, however the directories share that list.
TEST(BoundedCost, DirectoriesSharingOneListAreBoundedByTheFile)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string path = (folder.GetPath() / "shared.root").string();
  constexpr int kDirectories = 2000;
  {
    rootio::Writer out(path, 0);
    rootio::Hist1D h("h", "", 1, 0, 1);
    for (int i = 0; i < kDirectories; ++i)
      out.Write(h, "d" + std::to_string(i));
    out.Close();
  }
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  const auto file = rootio::File::OpenBuffer(bytes, "shared");
  // Every directory record points at the top directory's own list: each
  // then lists all the directories again.
  const std::size_t directory = GetU32(bytes, 8) + GetU32(bytes, 28);
  const std::uint32_t topNbytes = GetU32(bytes, directory + 10);
  const std::uint32_t topSeek = GetU32(bytes, directory + 26);
  for (const rootio::Key& key : file->GetListOfKeys()) {
    const std::size_t record = std::size_t(key.fSeekKey + key.fKeylen);
    PutU32(bytes, record + 10, topNbytes);
    PutU32(bytes, record + 26, topSeek);
  }
  const auto crafted = rootio::File::OpenBuffer(bytes, "shared");
  try {
    rootio::ListAllKeys(*crafted);
    FAIL() << "no exception";
  } catch (const rootio::Error& error) {
    EXPECT_NE(std::string(error.what()).find("lists more keys than a file of"), std::string::npos) << error.what();
  }
}

}  // namespace
