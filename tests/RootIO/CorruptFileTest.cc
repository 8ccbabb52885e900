// SPDX-License-Identifier: BSD-3-Clause
// Truncated, corrupted and hostile files give a rootio::Error saying what and
// where, never a crash, an unbounded allocation or a read outside the data
// (run under AddressSanitizer to see the last).

#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds damaged input to the rootio reader and checks that it answers with a rootio::Error naming
// the input and the trouble. The good bytes come from WrittenFile, which writes a small file and
// reads it back, or from stored real files through ReadBytes. The two sweeps pass each damaged
// copy to ReadEverything, which opens it from memory and decodes the keys according to their
// class. The later tests break one chosen field or byte, or ask for a wrong name or class.
const std::string kRealFiles = std::string(ORVANE_TESTDATA_DIR) + "/rootfiles/";

std::vector<std::uint8_t>
ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string
TempPath(const std::string& name)
{
  return orvane::test::ProcessTemporaryDirectory() + "rootio-corrupt-" + name + ".root";
}

std::vector<std::uint8_t>
WrittenFile(int compression)
{
  const std::string path = TempPath("source-" + std::to_string(compression));
  {
    rootio::Writer out(path, compression);
    rootio::Hist1D h("h", "one", 40, 0, 4);
    // x runs from 0 to 3.96, inside the axis, and the weights alternate 1, 2, 1, 2, so the record
    // carries squared weights as well as contents.
    for (int i = 0; i < 100; ++i)
      h.Fill(i * 0.04, 1 + i % 2);
    out.Write(h);
    rootio::Hist2D m("m", "two", 5, 0, 5, 4, 0, 4);
    m.Fill(1, 2);
    out.Write(m);
    out.Close();
  }
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  std::remove(path.c_str());
  return bytes;
}

// Opens the bytes and decodes everything in them; returns false when a
// rootio::Error said why it could not. Any other exception fails the test.
bool
ReadEverything(const std::vector<std::uint8_t>& bytes, const std::string& what)
{
  try {
    const auto file = rootio::File::OpenBuffer(bytes, what);
    for (const rootio::Key& key : file->GetListOfKeys()) {
      const std::string name = key.fName + ";" + std::to_string(key.fCycle);
      if (key.fClassName == "TH1D" || key.fClassName == "TH1F") {
        // A corrupted name or cycle may name nothing: then nullptr.
        const auto h = file->Get<rootio::Hist1D>(name);
        if (h) {
          h->GetMean();
          h->GetRMS();
          h->FindBin(0.5);
        }
      } else if (key.fClassName == "TH2D" || key.fClassName == "TH2F") {
        file->Get<rootio::Hist2D>(name);
      } else {
        file->ReadPayload(key);
      }
    }
    file->GetStreamerInfos();
    return true;
  } catch (const rootio::Error& error) {
    // The buffer was opened under the name in what, so an error that leaves it out fails the test,
    // though the function still returns false.
    EXPECT_NE(std::string(error.what()).find(what), std::string::npos) << error.what();
    return false;
  }
}

struct Source {
  const char* fName;
  std::vector<std::uint8_t> (*fBytes)();
};

const Source kSources[] = {
    {"written-zlib", [] { return WrittenFile(101); }},
    {"written-plain", [] { return WrittenFile(0); }},
    {"written-lz4", [] { return WrittenFile(404); }},
    {"gauss-h1", [] { return ReadBytes(kRealFiles + "gauss-h1.root"); }},
    {"issue-722", [] { return ReadBytes(kRealFiles + "uproot-issue-722.root"); }},
};

TEST(CorruptFile, EveryTruncationIsReportedNotCrashed)
{
  for (const Source& source : kSources) {
    const std::vector<std::uint8_t> bytes = source.fBytes();
    // The undamaged file must decode in full first, or a refusal of its cut copies would prove
    // nothing.
    ASSERT_TRUE(ReadEverything(bytes, source.fName)) << source.fName;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
      // The copy has an allocation of its own that ends at the cut, so a read beyond it leaves the
      // heap block and AddressSanitizer sees it.
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
      // A file cut anywhere lacks its header's fEND and must be refused.
      EXPECT_FALSE(ReadEverything(cut, source.fName)) << source.fName << " cut at " << size;
    }
  }
}

TEST(CorruptFile, EveryFlippedByteIsReadOrReportedNotCrashed)
{
  for (const Source& source : kSources) {
    const std::vector<std::uint8_t> bytes = source.fBytes();
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      std::vector<std::uint8_t> changed = bytes;
      // Inverting all eight bits changes the byte whatever it held: 0x00 becomes 0xff and 0x01
      // becomes 0xfe.
      changed[at] ^= 0xff;
      // The result is left unchecked because a changed title or bin content can still decode; a
      // crash, or an exception of another type, still fails the test.
      ReadEverything(changed, source.fName);
    }
  }
}

TEST(CorruptFile, MissingFileNamesThePath)
{
  try {
    rootio::File::Open("/nonexistent/dir/signal.root");
    FAIL() << "no exception";
  } catch (const rootio::Error& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/dir/signal.root"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("cannot open"), std::string::npos) << error.what();
  }
}

TEST(CorruptFile, SpecialFilesAreRefusedAtOnce)
{
  const orvane::test::TemporaryDirectory dir;
  const std::string fifo = (dir.GetPath() / "signal.root").string();
  // The mode lets the owner read and write, so the refusal below can't be put down to permissions.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.GetPath().string(), std::string("/dev/zero")}) {
    try {
      rootio::File::Open(path);  // a FIFO would block here, /dev/zero read for ever
      ADD_FAILURE() << path << ": no exception";
    } catch (const rootio::Error& error) {
      EXPECT_NE(std::string(error.what()).find(path + ": cannot open: a"), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(", not a regular file"), std::string::npos) << error.what();
    }
  }
}

// One damaged input: fWhat is both the buffer's name and the label of a failure, and fExpected is
// only a part of the full message.
struct Message {
  const char* fWhat;
  std::vector<std::uint8_t> fBytes;
  const char* fExpected;
};

TEST(CorruptFile, MessagesSayWhatIsWrong)
{
  std::vector<std::uint8_t> good = WrittenFile(101);
  std::vector<std::uint8_t> bigEnd = good;
  // fEND is stored high byte first in bytes 12 to 15, so byte 15 counts single bytes: 0x00001234
  // would become 0x00001235.
  bigEnd[15] += 1;  // fEND one past the real end
  std::vector<std::uint8_t> negativeEnd = good;
  negativeEnd[12] = 0xff;  // fEND (big-endian at byte 12) below zero
  std::vector<std::uint8_t> zeroEnd = good;
  std::fill(zeroEnd.begin() + 12, zeroEnd.begin() + 16, 0);
  const std::vector<Message> cases = {
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a ROOT file"},
      {"empty", {}, "not a ROOT file"},
      {"end", bigEnd, "truncated"},
      {"negative end", negativeEnd, "lies before the top directory"},
      {"zero end", zeroEnd, "lies before the top directory"},
  };
  for (const Message& c : cases) {
    try {
      rootio::File::OpenBuffer(c.fBytes, c.fWhat);
      ADD_FAILURE() << c.fWhat << ": no exception";
    } catch (const rootio::Error& error) {
      EXPECT_NE(std::string(error.what()).find(c.fExpected), std::string::npos) << error.what();
    }
  }
}

// A histogram record whose compressed block claims to unpack to far more than
// the object holds is refused before anything of that size is allocated.
TEST(CorruptFile, LyingBlockSizesAreRefused)
{
  std::vector<std::uint8_t> bytes = WrittenFile(101);
  const auto file = rootio::File::OpenBuffer(bytes, "lying");
  const rootio::Key key = *file->FindKey("h");
  ASSERT_TRUE(key.IsCompressed());
  // The payload follows the key's own header: a key at 200 with a header of 60 bytes has its first
  // block at 260.
  const std::size_t block = static_cast<std::size_t>(key.fSeekKey + key.fKeylen);
  // The tag confirms that the offset really hits a zlib block header, so the next line damages the
  // intended field.
  ASSERT_EQ(bytes[block], 'Z');
  // This is the highest of three little-endian size bytes, so it alone stands for 0x7f * 65536 =
  // 8323072 bytes, while h has just 42 cells.
  bytes[block + 8] = 0x7f;  // uncompressed size of the block: ~8 MB
  try {
    rootio::File::OpenBuffer(bytes, "lying")->Get<rootio::Hist1D>("h");
    FAIL() << "no exception";
  } catch (const rootio::Error& error) {
    EXPECT_NE(std::string(error.what()).find("overruns the object length"), std::string::npos) << error.what();
    // The offset is that of the record's payload.
    EXPECT_EQ(error.GetOffset(), key.fSeekKey + key.fKeylen);
  }
}

TEST(CorruptFile, Lz4ChecksumIsVerified)
{
  std::vector<std::uint8_t> bytes = WrittenFile(404);
  const auto file = rootio::File::OpenBuffer(bytes, "lz4");
  const rootio::Key key = *file->FindKey("h");
  ASSERT_TRUE(key.IsCompressed());
  const std::size_t block = static_cast<std::size_t>(key.fSeekKey + key.fKeylen);
  ASSERT_EQ(bytes[block], 'L');
  // Skips the 9-byte block header and the 8-byte checksum, then 20 bytes more. The sizes stay
  // right, so only the checksum is sure to give the change away.
  bytes[block + 9 + 8 + 20] ^= 1;  // a byte of the LZ4 data
  // EXPECT_THROW settles the type but hides the message, so the same read is done again below to
  // look at its text.
  EXPECT_THROW(rootio::File::OpenBuffer(bytes, "lz4")->Get<rootio::Hist1D>("h"), rootio::Error);
  try {
    rootio::File::OpenBuffer(bytes, "lz4")->Get<rootio::Hist1D>("h");
  } catch (const rootio::Error& error) {
    EXPECT_NE(std::string(error.what()).find("checksum"), std::string::npos) << error.what();
  }
}

TEST(CorruptFile, WrongClassIsAnErrorAndMissingKeyIsNull)
{
  const auto file = rootio::File::Open(kRealFiles + "uproot-hepdata-example.root");
  // Three ways to name nothing: an unknown name, a cycle that hpx does not have, and a folder that
  // does not exist. Each gives null and no exception.
  EXPECT_EQ(file->Get<rootio::Hist1D>("nothere"), nullptr);
  EXPECT_EQ(file->Get<rootio::Hist1D>("hpx;7"), nullptr);
  EXPECT_EQ(file->Get<rootio::Hist1D>("nodir/hpx"), nullptr);
  // These keys exist but hold another class than the one asked for, which must throw; a null would
  // look like a missing key.
  EXPECT_THROW(file->Get<rootio::Hist1D>("hprof"), rootio::Error);
  EXPECT_THROW(file->Get<rootio::Hist2D>("hpx"), rootio::Error);
  EXPECT_THROW(file->Get<rootio::Hist1D>("hpxpy"), rootio::Error);
  try {
    file->Get<rootio::Hist1D>("ntuple");
  } catch (const rootio::Error& error) {
    EXPECT_NE(std::string(error.what()).find("TNtuple"), std::string::npos) << error.what();
  }
  EXPECT_TRUE(file->Get<rootio::Hist1D>("hpx;1"));
}

}  // namespace
