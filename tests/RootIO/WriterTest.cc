// SPDX-License-Identifier: BSD-3-Clause
// Files the Writer produces read back with every value as written, in every
// compression, and carry the StreamerInfo records ROOT 6 writes.

#include <RootIO/AllKeys.h>
#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <RootIO/Writer.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// Histograms are written to a temporary ROOT file, the file is opened with the reader, and what
// comes back is compared with the objects in memory or with the records of files that ROOT wrote.
// Each test takes a file name of its own through TempPath, finishes the Writer before rootio::File
// opens the path, and removes the file at the end. ExpectSame and ExpectSameRecord compare with
// exact equality and no tolerance. The two parameterised suites run their bodies once for each
// compression setting and once for each offset format.
std::string
TempPath(const std::string& name)
{
  return orvane::test::ProcessTemporaryDirectory() + "rootio-" + name + ".root";
}

rootio::Hist1D
Filled1D(const std::string& name, int nbins)
{
  rootio::Hist1D h(name, "title of " + name, nbins, -2.5, 7.25);
  // With 10 bins the step in x is 0.1507, so x runs from -3 to about 4.38 on an axis that starts
  // at -2.5: entries 0 to 3 fall in the underflow. The weights cycle through 1, 1.25 and 1.5, so
  // the squared sums differ from the contents and a mix-up of the two arrays would show.
  for (int i = 0; i < 5 * nbins; ++i)
    h.Fill(-3 + 0.0137 * i * 11 / nbins * 10, 1 + (i % 3) * 0.25);
  return h;
}

// The class name is not compared, so a TH1F and the TH1D written from it can pass as the same
// histogram.
void
ExpectSame(const rootio::Hist1D& a, const rootio::Hist1D& b)
{
  EXPECT_EQ(a.GetName(), b.GetName());
  EXPECT_EQ(a.GetTitle(), b.GetTitle());
  EXPECT_EQ(a.GetNbinsX(), b.GetNbinsX());
  EXPECT_EQ(a.GetXaxis()->GetXmin(), b.GetXaxis()->GetXmin());
  EXPECT_EQ(a.GetXaxis()->GetXmax(), b.GetXaxis()->GetXmax());
  EXPECT_EQ(a.GetXaxis()->GetXbins(), b.GetXaxis()->GetXbins());
  EXPECT_EQ(a.GetContents(), b.GetContents());
  EXPECT_EQ(a.GetSumw2(), b.GetSumw2());
  EXPECT_EQ(a.GetEntries(), b.GetEntries());
  EXPECT_EQ(a.GetTsumw(), b.GetTsumw());
  EXPECT_EQ(a.GetTsumw2(), b.GetTsumw2());
  EXPECT_EQ(a.GetTsumwx(), b.GetTsumwx());
  EXPECT_EQ(a.GetTsumwx2(), b.GetTsumwx2());
  EXPECT_EQ(a.GetMean(), b.GetMean());
  EXPECT_EQ(a.GetRMS(), b.GetRMS());
}

// The parameter is a ROOT compression setting, 100 times the algorithm plus the level: 404 is
// algorithm 4 at level 4, and 0 means no compression.
class WriterCompression : public testing::TestWithParam<int> {};

TEST_P(WriterCompression, HistogramsReadBackExactly)
{
  const std::string path = TempPath("compression-" + std::to_string(GetParam()));
  const rootio::Hist1D small = Filled1D("small", 10);
  // Over 16 MiB of contents: several compression blocks.
  rootio::Hist1D large("large", "", 2200000, 0, 1);
  // The 2200000 bins plus underflow and overflow make 17600016 bytes of doubles, against 16777216
  // in 16 MiB. Six of seven cells stay zero and the rest repeat a pattern, so the payload can
  // shrink.
  for (int bin = 0; bin < large.GetNcells(); bin += 7)
    large.SetBinContent(bin, bin % 1000 * 0.5);
  rootio::Hist1D variable("variable", "", std::vector<double>{-1, 0, 0.5, 3, 10});
  variable.Fill(0.7, 2);
  rootio::Hist2D map("map", "a map", 4, 0, 4, 3, -1, 2);
  map.Fill(1.5, 0.5, 3);
  // Here x lies below its axis and y above its own, so the entry belongs to the underflow in x and
  // the overflow in y.
  map.Fill(-1, 5);
  {
    rootio::Writer out(path, GetParam());
    out.Write(small);
    out.Write(large);
    out.Write(variable);
    out.Write(map);
    out.Close();
  }
  const auto file = rootio::File::Open(path);
  EXPECT_EQ(file->GetCompressionSettings(), GetParam());
  ExpectSame(*file->Get<rootio::Hist1D>("small"), small);
  ExpectSame(*file->Get<rootio::Hist1D>("large"), large);
  ExpectSame(*file->Get<rootio::Hist1D>("variable"), variable);
  const auto back = file->Get<rootio::Hist2D>("map");
  // A missing key must end the test here, because the next lines dereference the pointer.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetContents(), map.GetContents());
  EXPECT_EQ(back->GetTsumwxy(), map.GetTsumwxy());
  EXPECT_EQ(back->GetMean(2), map.GetMean(2));
  // Only the large payload is checked for compression; a small one need not get any shorter.
  if (GetParam() != 0) {
    EXPECT_TRUE(file->FindKey("large")->IsCompressed());
  }
  std::remove(path.c_str());
}

// Setting 1 gives a level without an algorithm, which leaves the choice to the default; 101 to 505
// name the algorithm as well.
INSTANTIATE_TEST_SUITE_P(Settings, WriterCompression, testing::Values(0, 1, 101, 201, 404, 505));

}  // namespace

namespace {

// Elements are compared by position, so the same members in another order count as a difference.
void
ExpectSameRecord(const rootio::StreamerInfo& written, const rootio::StreamerInfo& root)
{
  const std::string where = written.fClassName;
  EXPECT_EQ(written.fClassName, root.fClassName);
  EXPECT_EQ(written.fClassVersion, root.fClassVersion) << where;
  EXPECT_EQ(written.fCheckSum, root.fCheckSum) << where;
  // One index runs over both lists below, so their sizes must agree first. ASSERT leaves this
  // function only: the caller still goes on to its next record.
  ASSERT_EQ(written.fElements.size(), root.fElements.size()) << where;
  for (std::size_t i = 0; i < root.fElements.size(); ++i) {
    const auto& a = written.fElements[i];
    const auto& b = root.fElements[i];
    const std::string member = where + "::" + b.fName;
    EXPECT_EQ(a.fKind, b.fKind) << member;
    EXPECT_EQ(a.fName, b.fName) << member;
    EXPECT_EQ(a.fTitle, b.fTitle) << member;
    EXPECT_EQ(a.fType, b.fType) << member;
    EXPECT_EQ(a.fSize, b.fSize) << member;
    EXPECT_EQ(a.fArrayLength, b.fArrayLength) << member;
    EXPECT_EQ(a.fArrayDim, b.fArrayDim) << member;
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(a.fMaxIndex[k], b.fMaxIndex[k]) << member;
    EXPECT_EQ(a.fTypeName, b.fTypeName) << member;
    EXPECT_EQ(a.fBaseVersion, b.fBaseVersion) << member;
    EXPECT_EQ(a.fCountName, b.fCountName) << member;
    EXPECT_EQ(a.fCountClass, b.fCountClass) << member;
  }
}

// Tests append a bare file name to this, so the trailing slash has to stay.
const std::string kRealFiles = std::string(ORVANE_TESTDATA_DIR) + "/rootfiles/";

// A file of TH1D only carries exactly the records ROOT 6.24 wrote for its TH1D,
// byte for byte.
TEST(WriterStreamerInfo, OneDimensionalFileCarriesRoot624RecordsByteForByte)
{
  const std::string path = TempPath("streamerinfo-1d");
  {
    rootio::Writer out(path);
    // StreamerInfo records describe classes and not objects, so the binning and contents chosen
    // here do not matter to the comparison.
    out.Write(rootio::Hist1D("h", "", 3, 0, 1));
    out.Close();
  }
  const auto ours = rootio::File::Open(path);
  const auto root = rootio::File::Open(kRealFiles + "uproot-issue-722.root");
  EXPECT_EQ(ours->ReadPayload(ours->GetStreamerInfoKey()), root->ReadPayload(root->GetStreamerInfoKey()));
  std::remove(path.c_str());
}

// TH2 and TH2D are those of ROOT 6.08, with TH1 at version 8; the rest are ROOT 6.24's.
TEST(WriterStreamerInfo, TwoDimensionalRecordsMatchRoot6)
{
  const std::string path = TempPath("streamerinfo-2d");
  {
    rootio::Writer out(path);
    out.Write(rootio::Hist2D("h", "", 3, 0, 1, 2, 0, 1));
    out.Close();
  }
  // Plain auto makes each list a value of its own, which outlives the temporary file object it was
  // read from.
  const auto ours = rootio::File::Open(path)->GetStreamerInfos();
  const auto root = rootio::File::Open(kRealFiles + "gauss-h2.root")->GetStreamerInfos();
  const auto th1 = rootio::File::Open(kRealFiles + "uproot-issue-722.root")->GetStreamerInfos();
  std::vector<std::string> names;
  for (const auto& info : ours) {
    names.push_back(info.fClassName);
    const bool twoD = info.fClassName == "TH2" || info.fClassName == "TH2D";
    // No single reference file serves for all the classes, so the class name decides which of the
    // two lists is searched.
    const auto& reference = twoD ? root : th1;
    bool found = false;
    for (const auto& candidate : reference) {
      if (candidate.fClassName != info.fClassName)
        continue;
      found = true;
      if (info.fClassName == "TH2") {
        // The only difference: the base TH1 is version 8, with its checksum.
        rootio::StreamerInfo expected = candidate;
        expected.fElements[0].fBaseVersion = 8;
        // A base-class element carries the checksum of its base in fMaxIndex[1]. Index 11 depends
        // on the order of the records in this reference file and must be checked if the file is
        // replaced.
        expected.fElements[0].fMaxIndex[1] = th1[11].fCheckSum;
        ExpectSameRecord(info, expected);
      } else {
        ExpectSameRecord(info, candidate);
      }
    }
    // Without the flag, a class that the reference does not list would pass the inner loop
    // unnoticed.
    EXPECT_TRUE(found) << info.fClassName;
  }
  // The loop above checks only the records the writer listed, so an empty list would satisfy it.
  // This one demands the classes a TH2D needs.
  for (const char* needed : {"TH1", "TH2", "TH2D", "TAxis", "TAttAxis", "TNamed", "TObject", "TAttLine", "TAttFill",
                             "TAttMarker", "TList", "THashList", "TCollection", "TSeqCollection", "TString"})
    EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
  std::remove(path.c_str());
}

}  // namespace

namespace {

// True selects the large format with 64-bit offsets.
class WriterDirectories : public testing::TestWithParam<bool> {};

// In both formats: 32-bit offsets, and the 64-bit ones of files past 2 GiB.
TEST_P(WriterDirectories, SubdirectoriesReadBackByPathAndCycle)
{
  const std::string path = TempPath(std::string("directories") + (GetParam() ? "-large" : ""));
  {
    rootio::Writer out(path, rootio::Writer::kZlib, GetParam());
    out.Write(rootio::Hist1D("top", "", 2, 0, 1));
    rootio::Hist1D deep("h", "deep", 3, 0, 3);
    deep.Fill(1.5);
    out.Write(deep, "muons/zenith60");
    // The second write of the same name to the same directory makes cycle 2 with two entries,
    // while cycle 1 keeps its single entry. The entry counts tell the cycles apart below.
    deep.Fill(2.5);
    out.Write(deep, "muons/zenith60");
    out.Write(rootio::Hist2D("map", "", 2, 0, 1, 2, 0, 1), "muons");
    // The double slash would make a directory with an empty name.
    EXPECT_THROW(out.Write(deep, "muons//x"), std::invalid_argument);
    // The name is already taken at the top level by the directory. Neither refused write may spoil
    // the file: the key lists below hold no trace of them.
    EXPECT_THROW(out.Write(rootio::Hist1D("muons", "", 1, 0, 1)), std::invalid_argument);
    out.Close();
  }
  const auto file = rootio::File::Open(path);
  EXPECT_EQ(file->IsLarge(), GetParam());
  // ROOT encodes release 6.24/06 as this number. It is expected in both formats, so the large
  // format must not alter the version the reader reports.
  EXPECT_EQ(file->GetVersion(), 62406);
  std::vector<std::string> top;
  for (const auto& key : file->GetListOfKeys())
    top.push_back(key.fName + ";" + std::to_string(key.fCycle) + " " + key.fClassName);
  // Keys come in the order of first use, and the directory has one key however many histograms
  // went into it.
  EXPECT_EQ(top, (std::vector<std::string>{"top;1 TH1D", "muons;1 TDirectoryFile"}));
  std::vector<std::string> muons;
  for (const auto& key : file->GetListOfKeys("muons"))
    muons.push_back(key.fName + " " + key.fClassName);
  EXPECT_EQ(muons, (std::vector<std::string>{"zenith60 TDirectoryFile", "map TH2D"}));
  EXPECT_EQ(file->Get<rootio::Hist1D>("muons/zenith60/h")->GetEntries(), 2.0);
  EXPECT_EQ(file->Get<rootio::Hist1D>("muons/zenith60/h;1")->GetEntries(), 1.0);
  EXPECT_TRUE(file->Get<rootio::Hist2D>("muons/map"));
  // A lookup searches the named directory only and does not descend into zenith60.
  EXPECT_EQ(file->Get<rootio::Hist1D>("muons/h"), nullptr);
  // A histogram used as a directory gives a null pointer, whereas listing a directory that does
  // not exist throws.
  EXPECT_EQ(file->Get<rootio::Hist1D>("top/h"), nullptr);
  EXPECT_THROW(file->GetListOfKeys("nothere"), rootio::Error);
  // Key versions above 1000 mark keys with 64-bit offsets, so the format has to show in each key
  // and not just in the file header.
  for (const auto& key : file->GetListOfKeys())
    EXPECT_EQ(key.fVersion > 1000, GetParam()) << key.fName;
  // The count covers a file with both TH1D and TH2D, and changes whenever the writer gains or
  // drops a record.
  EXPECT_EQ(file->GetStreamerInfos().size(), 17u);
  std::remove(path.c_str());
}

// What the writer writes, the readers read: as deep as ListAllKeys's limit,
// no deeper, and no name a null byte would cut.
TEST(WriterDirectories, NamesAndNestingTheReaderTakesAndNoOthers)
{
  const std::string path = TempPath("nested");
  std::string deepest;
  // Builds "d1/d2/d3" and so on, one name for each level up to the limit.
  for (int depth = 1; depth <= rootio::kMaxDirectoryDepth; ++depth)
    deepest += (depth > 1 ? "/d" : "d") + std::to_string(depth);
  {
    rootio::Writer out(path);
    out.Write(rootio::Hist1D("h", "", 1, 0, 1), deepest);
    EXPECT_THROW(out.Write(rootio::Hist1D("h", "", 1, 0, 1), deepest + "/d65"), std::invalid_argument);
    // A null byte ends a name for ROOT's readers.
    EXPECT_THROW(out.Write(rootio::Hist1D(std::string("a\0b", 3), "", 1, 0, 1)), std::invalid_argument);
    // The explicit length keeps the null byte. Without it the string would be a plain "d", a valid
    // directory, and nothing would throw.
    EXPECT_THROW(out.Write(rootio::Hist1D("h", "", 1, 0, 1), std::string("d\0", 2)), std::invalid_argument);
    out.Close();
  }
  const auto file = rootio::File::Open(path);
  const std::vector<rootio::ListedKey> keys = rootio::ListAllKeys(*file);
  // The last key listed is the deepest histogram, so the listing reached the bottom level.
  EXPECT_EQ(keys.back().fPath, deepest + "/h");
  EXPECT_TRUE(file->Get<rootio::Hist1D>(deepest + "/h"));
  std::remove(path.c_str());
}

// Cycles decoded as ROOT decodes "name;cycle".
TEST(KeyCycles, SuffixesSelectAsRootDecodesThem)
{
  const std::string path = TempPath("cycles");
  {
    rootio::Writer out(path, 0);
    rootio::Hist1D h("h", "", 1, 0, 1);
    // Cycle n is written after n fills, at the top and in "d" alike, so the number of entries in a
    // histogram gives away its cycle.
    for (int cycle = 1; cycle <= 3; ++cycle) {
      h.Fill(0.5);
      out.Write(h);
      out.Write(h, "d");
    }
    out.Close();
  }
  const auto file = rootio::File::Open(path);
  // Digits after the semicolon count up to the first other character: "h;2x" is cycle 2, and "h;x"
  // has no digits and gives the highest, 3. Numbers too large give no key instead of wrapping
  // round to a valid cycle, yet leading zeros are harmless however many there are.
  const struct {
    const char* fName;
    int fCycle;  // 0: no key
  } cases[] = {
      {"h", 3},       {"h;2", 2},
      {"h;1", 1},     {"h;", 3},
      {"h;x", 3},     {"h;2x", 2},
      {"h;0002", 2},  {"h;4", 0},
      {"h;0", 0},     {"h;*", 0},
      {"h;40000", 0}, {"h;99999999999", 0},
      {"d/h", 3},     {"d/h;1", 1},
      {"d/h;", 3},    {"d/h;0", 0},
      {"/h;2", 2},    {"g", 0},
      {";", 0},       {"", 0},
      {"d/", 0},      {"h;000000000000000000002", 2},
  };
  for (const auto& c : cases) {
    const auto key = file->FindKey(c.fName);
    EXPECT_EQ(key ? key->fCycle : 0, c.fCycle) << c.fName;
    const auto hist = file->Get<rootio::Hist1D>(c.fName);
    // FindKey and Get are checked separately, so both must decode the suffix alike and Get must
    // load the object of that very cycle.
    EXPECT_EQ(hist ? int(hist->GetEntries()) : 0, c.fCycle) << c.fName;
  }
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterDirectories, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& testCase) {
                           // GoogleTest puts these into the test names, where they must be unique
                           // and alphanumeric.
                           return testCase.param ? "Large" : "Small";
                         });

}  // namespace

namespace {

// A TH1F of a real file (ROOT 6.08, variable float edges) written again is a
// TH1D with the same values; a title past 255 bytes takes TString's long form.
TEST(WriterRewrite, FloatHistogramOfARealFileIsWrittenAsDouble)
{
  const auto real = rootio::File::Open(kRealFiles + "gauss-h1.root");
  auto h = real->Get<rootio::Hist1D>("h1f-var");
  ASSERT_TRUE(h);
  h->SetTitle(std::string(1000, 'x'));
  const std::string path = TempPath("rewrite");
  {
    rootio::Writer out(path);
    out.Write(*h);
    out.Close();
  }
  const auto back = rootio::File::Open(path)->Get<rootio::Hist1D>("h1f-var");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetClassName(), "TH1D");
  EXPECT_EQ(back->GetTitle(), h->GetTitle());
  EXPECT_EQ(back->GetXaxis()->GetXbins(), h->GetXaxis()->GetXbins());
  // Each float converts to double without loss, so exact equality holds across the change of type.
  ExpectSame(*back, *h);
  std::remove(path.c_str());
}

TEST(WriterErrors, UnwritablePathWriteAfterCloseAndBadSettingAreReported)
{
  EXPECT_THROW(rootio::Writer("/nonexistent/dir/out.root"), rootio::Error);
  EXPECT_THROW(rootio::Writer(TempPath("bad-setting"), 303), std::invalid_argument);
  EXPECT_THROW(rootio::Writer(TempPath("bad-level"), 110), std::invalid_argument);
  const std::string path = TempPath("closed");
  rootio::Writer out(path);
  // An empty name cannot be looked up, and the slash and semicolon are the separators of paths and
  // cycles.
  for (const char* name : {"", "a/b", "h;2"})
    EXPECT_THROW(out.Write(rootio::Hist1D(name, "", 1, 0, 1)), std::invalid_argument) << name;
  out.Close();
  // Closing twice must do no harm.
  out.Close();
  EXPECT_THROW(out.Write(rootio::Hist1D("h", "", 1, 0, 1)), rootio::Error);
  // The refused writes left no key behind, and a file without any histogram is still readable.
  EXPECT_TRUE(rootio::File::Open(path)->GetListOfKeys().empty());
  std::remove(path.c_str());
  // The refused constructors may or may not have left a file; remove on a missing one merely
  // returns an error, which is ignored.
  std::remove(TempPath("bad-setting").c_str());
  std::remove(TempPath("bad-level").c_str());
}

// A writer left by an exception drops its unfinished file: the old file at
// the path stays whole. Without an exception it completes the file.
TEST(WriterErrors, AnExceptionKeepsTheOldFile)
{
  const std::string path = TempPath("kept");
  {
    // There is no Close here: the destructor completes the file at the end of the block, before
    // the second writer takes the same path.
    rootio::Writer out(path);
    out.Write(Filled1D("old", 10));
  }
  try {
    rootio::Writer out(path);
    out.Write(Filled1D("new", 10));
    // Unwinding destroys the writer before the handler runs, so its destructor has to notice the
    // exception in flight.
    throw std::runtime_error("a late failure of the program writing the file");
  } catch (const std::runtime_error&) {
  }
  const auto file = rootio::File::Open(path);
  EXPECT_NE(file->Get<rootio::Hist1D>("old"), nullptr);
  EXPECT_EQ(file->Get<rootio::Hist1D>("new"), nullptr);
  std::remove(path.c_str());
}

}  // namespace
