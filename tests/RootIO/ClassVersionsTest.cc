// SPDX-License-Identifier: BSD-3-Clause
// Histograms streamed at the class versions ROOT 5.34 to 6.30 write, with the
// members a reader does not decode (bin labels, fitted functions, a filled
// buffer, stats boxes, referenced objects) present: the histogram must read the
// same whatever of these it carries. The files are built byte by byte here,
// independently of the library's writer.

#include <RootIO/Error.h>
#include <RootIO/File.h>
#include <RootIO/Hist1D.h>
#include <RootIO/Hist2D.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kByteCount = 0x40000000;
constexpr std::uint32_t kNewClass = 0xFFFFFFFF;
constexpr std::uint32_t kClassRef = 0x80000000;
constexpr std::uint32_t kNamedBits = 0x03000000;
constexpr std::uint32_t kReferenced = 0x10;

// Big-endian bytes as ROOT streams them.
struct Buffer {
  std::vector<std::uint8_t> fBytes;
  std::size_t fKeylen = 0;  // class tags count from the start of the key

  void U8(std::uint8_t v) { fBytes.push_back(v); }
  void U16(std::uint16_t v)
  {
    U8(std::uint8_t(v >> 8));
    U8(std::uint8_t(v));
  }
  void U32(std::uint32_t v)
  {
    U16(std::uint16_t(v >> 16));
    U16(std::uint16_t(v));
  }
  void F64(double v)
  {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    U32(std::uint32_t(bits >> 32));
    U32(std::uint32_t(bits));
  }
  void F32(float v)
  {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Str(const std::string& s)
  {
    U8(std::uint8_t(s.size()));
    fBytes.insert(fBytes.end(), s.begin(), s.end());
  }
  void ArrayD(const std::vector<double>& v)
  {
    U32(std::uint32_t(v.size()));
    for (double x : v)
      F64(x);
  }
  std::size_t Begin(std::uint16_t version)
  {
    const std::size_t at = fBytes.size();
    U32(0);
    U16(version);
    return at;
  }
  void End(std::size_t at)
  {
    const std::uint32_t count = std::uint32_t(fBytes.size() - at - 4) | kByteCount;
    for (int i = 0; i < 4; ++i)
      fBytes[at + i] = std::uint8_t(count >> (24 - 8 * i));
  }
  void TObject(std::uint32_t bits)
  {
    U16(1);
    U32(0);
    U32(bits);
    if (bits & kReferenced)
      U16(1);  // process id
  }
  void Named(const std::string& name, const std::string& title, std::uint32_t bits = kNamedBits)
  {
    const std::size_t at = Begin(1);
    TObject(bits);
    Str(name);
    Str(title);
    End(at);
  }
  // An object pointer: byte count, class tag (new, or a reference to `tagOf`).
  std::size_t BeginObject(const std::string& className, std::size_t* tagOf)
  {
    const std::size_t at = fBytes.size();
    U32(0);
    if (*tagOf) {
      U32(kClassRef | std::uint32_t(*tagOf));
    } else {
      *tagOf = fBytes.size() + fKeylen + 2;
      U32(kNewClass);
      fBytes.insert(fBytes.end(), className.begin(), className.end());
      U8(0);
    }
    return at;
  }
};

struct Variant {
  const char* fName;
  int fTH1;
  int fTAxis;
  bool fLabels;
  bool fFunctions;
  bool fBuffer;
  bool fReferenced;
};

// What a histogram may carry that the reader skips.
const Variant kVariants[] = {
    {"root534_th1v6_axis9", 6, 9, false, false, false, false},
    {"root6_th1v7_axis10", 7, 10, false, false, false, false},
    {"root6_th1v8_axis10", 8, 10, false, false, false, false},
    {"th1v5_axis6", 5, 6, false, false, false, false},
    {"labels", 8, 10, true, false, false, false},
    {"fitted_functions_and_stats_box", 8, 10, false, true, false, false},
    {"filled_buffer", 7, 9, false, false, true, false},
    {"referenced_histogram", 8, 10, false, false, false, true},
    {"everything_at_once", 6, 9, true, true, true, true},
};

void
WriteAxis(Buffer& b, const Variant& v, const char* name, int nbins, double xmin, double xmax,
          const std::vector<double>& edges, bool labels)
{
  const std::size_t axis = b.Begin(std::uint16_t(v.fTAxis));
  b.Named(name, "axis title");
  const std::size_t att = b.Begin(4);
  b.U32(510);
  b.U16(1);
  b.U16(1);
  b.U16(42);
  for (float f : {0.005f, 0.035f, 0.03f, 1.0f, 0.035f})
    b.F32(f);
  b.U16(1);
  b.U16(42);
  b.End(att);
  b.U32(std::uint32_t(nbins));
  b.F64(xmin);
  b.F64(xmax);
  b.ArrayD(edges);
  b.U32(1);  // fFirst
  b.U32(std::uint32_t(nbins));
  if (v.fTAxis >= 7)
    b.U16(0);  // fBits2
  b.U8(0);     // fTimeDisplay
  b.Str("");   // fTimeFormat
  if (labels) {
    std::size_t hashListTag = 0, stringTag = 0;
    const std::size_t list = b.BeginObject("THashList", &hashListTag);
    const std::size_t body = b.Begin(5);
    b.TObject(kNamedBits);
    b.Str("");
    b.U32(std::uint32_t(nbins));
    for (int i = 1; i <= nbins; ++i) {
      const std::size_t label = b.BeginObject("TObjString", &stringTag);
      const std::size_t s = b.Begin(1);
      b.TObject(kNamedBits | std::uint32_t(i) << 8);  // bin number in the unique ID bits, as ROOT keeps them
      b.Str("bin" + std::to_string(i));
      b.End(s);
      b.End(label);
      b.Str("");
    }
    b.End(body);
    b.End(list);
  } else {
    b.U32(0);
  }
  if (v.fTAxis >= 10)
    b.U32(0);  // fModLabs
  b.End(axis);
}

void
WriteFunctions(Buffer& b, bool functions)
{
  const std::size_t list = b.Begin(5);
  b.TObject(0x02000000);
  b.Str("");
  if (!functions) {
    b.U32(0);
    b.End(list);
    return;
  }
  b.U32(3);
  std::size_t tf1Tag = 0, paveTag = 0;
  // A TF1 of a version this reader knows nothing of, then a stats box, then a second TF1.
  for (int i = 0; i < 3; ++i) {
    const bool pave = i == 1;
    const std::size_t object = b.BeginObject(pave ? "TPaveStats" : "TF1", pave ? &paveTag : &tf1Tag);
    const std::size_t body = b.Begin(pave ? 4 : 13);
    b.Named(pave ? "stats" : "fit" + std::to_string(i), "[0]*exp(-0.5*((x-[1])/[2])**2)");
    for (int k = 0; k < 7; ++k)
      b.F64(0.25 * k);
    b.U32(kNewClass);  // bytes that would look like a tag to a reader that wanders in
    b.End(body);
    b.End(object);
    b.Str(pave ? "" : "QR");
  }
  b.End(list);
}

// TH1 part of a histogram with the given axes; the stored sums are fixed.
void
WriteTH1(Buffer& b, const Variant& v, int ncells, const std::vector<double>& sumw2,
         const std::function<void(Buffer&)>& axes)
{
  const std::size_t th1 = b.Begin(std::uint16_t(v.fTH1));
  b.Named("h", "a histogram", 0x03000008 | (v.fReferenced ? kReferenced : 0));
  const std::size_t line = b.Begin(2);
  b.U16(602);
  b.U16(1);
  b.U16(1);
  b.End(line);
  const std::size_t fill = b.Begin(2);
  b.U16(0);
  b.U16(1001);
  b.End(fill);
  const std::size_t marker = b.Begin(2);
  b.U16(1);
  b.U16(1);
  b.F32(1);
  b.End(marker);
  b.U32(std::uint32_t(ncells));
  axes(b);
  b.U16(0);
  b.U16(1000);
  for (double x : {7.0, 6.5, 6.25, 13.0, 40.0})  // fEntries, fTsumw, fTsumw2, fTsumwx, fTsumwx2
    b.F64(x);
  b.F64(-1111);
  b.F64(-1111);
  b.F64(0);
  b.ArrayD({1, 2, 3});  // fContour
  b.ArrayD(sumw2);
  b.Str("HIST");
  WriteFunctions(b, v.fFunctions);
  if (v.fBuffer) {
    b.U32(4);
    b.U8(1);  // the buffer's doubles follow the flag, without a count
    for (double x : {2.0, 1.0, 0.5, 3.0})
      b.F64(x);
  } else {
    b.U32(0);
    b.U8(0);
  }
  if (v.fTH1 >= 7)
    b.U32(0);  // fBinStatErrOpt
  if (v.fTH1 >= 8)
    b.U32(2);  // fStatOverflows
  b.End(th1);
}

std::size_t
KeyLength(const std::string& className, const std::string& name, const std::string& title)
{
  return 26 + 3 + className.size() + name.size() + title.size();
}

struct Record {
  std::string fClass, fName;
  std::vector<std::uint8_t> fPayload;
};

void
WriteKey(Buffer& b, const Record& r, std::size_t seekKey, const std::string& title)
{
  const std::size_t keylen = KeyLength(r.fClass, r.fName, title);
  b.U32(std::uint32_t(keylen + r.fPayload.size()));
  b.U16(4);
  b.U32(std::uint32_t(r.fPayload.size()));
  b.U32(0);
  b.U16(std::uint16_t(keylen));
  b.U16(1);
  b.U32(std::uint32_t(seekKey));
  b.U32(100);
  b.Str(r.fClass);
  b.Str(r.fName);
  b.Str(title);
}

// A small-format, uncompressed file: header, top directory at 100, the
// records, then the list of keys.
std::vector<std::uint8_t>
MakeFile(const std::vector<Record>& records)
{
  Buffer b;
  for (char c : std::string("root"))
    b.U8(std::uint8_t(c));
  b.U32(62400);
  b.U32(100);  // fBEGIN
  const std::size_t endAt = b.fBytes.size();
  b.U32(0);  // fEND, patched
  b.fBytes.resize(100, 0);
  // Top directory (fNbytesName 0: its record right at fBEGIN).
  b.U16(5);
  b.U32(0);
  b.U32(0);
  const std::size_t nbytesKeysAt = b.fBytes.size();
  b.U32(0);
  b.U32(0);
  b.U32(100);
  b.U32(0);
  const std::size_t seekKeysAt = b.fBytes.size();
  b.U32(0);
  b.fBytes.resize(200, 0);
  std::vector<std::size_t> seeks;
  for (const Record& r : records) {
    seeks.push_back(b.fBytes.size());
    WriteKey(b, r, seeks.back(), "t");
    b.fBytes.insert(b.fBytes.end(), r.fPayload.begin(), r.fPayload.end());
  }
  const std::size_t seekKeys = b.fBytes.size();
  Buffer list;
  for (std::size_t i = 0; i < records.size(); ++i)
    WriteKey(list, records[i], seeks[i], "t");
  // The key list's own key: its object is the key count and the keys.
  const Record header{"TFile", "f.root", std::vector<std::uint8_t>(4 + list.fBytes.size())};
  Buffer head;
  WriteKey(head, header, seekKeys, "");
  head.U32(std::uint32_t(records.size()));
  b.fBytes.insert(b.fBytes.end(), head.fBytes.begin(), head.fBytes.end());
  b.fBytes.insert(b.fBytes.end(), list.fBytes.begin(), list.fBytes.end());
  const auto patch = [&b](std::size_t at, std::size_t v) {
    for (int i = 0; i < 4; ++i)
      b.fBytes[at + i] = std::uint8_t(v >> (24 - 8 * i));
  };
  patch(endAt, b.fBytes.size());
  patch(nbytesKeysAt, head.fBytes.size() + list.fBytes.size());
  patch(seekKeysAt, seekKeys);
  return b.fBytes;
}

Record
TH1DRecord(const Variant& v)
{
  Buffer b;
  b.fKeylen = KeyLength("TH1D", "h", "t");
  const std::size_t th1d = b.Begin(3);
  const std::vector<double> edges = {0, 1, 2.5, 4};
  WriteTH1(b, v, 5, {0, 1, 2, 4, 0}, [&v, &edges](Buffer& out) {
    WriteAxis(out, v, "xaxis", 3, 0, 4, edges, v.fLabels);
    WriteAxis(out, v, "yaxis", 1, 0, 1, {}, false);
    WriteAxis(out, v, "zaxis", 1, 0, 1, {}, false);
  });
  b.ArrayD({0.5, 1, 2, 3.5, 0.25});
  b.End(th1d);
  return {"TH1D", "h", b.fBytes};
}

Record
TH2FRecord(const Variant& v)
{
  Buffer b;
  b.fKeylen = KeyLength("TH2F", "m", "t");
  const std::size_t th2f = b.Begin(4);
  const std::size_t th2 = b.Begin(5);
  WriteTH1(b, v, 12, {}, [&v](Buffer& out) {
    WriteAxis(out, v, "xaxis", 2, -1, 1, {}, v.fLabels);
    WriteAxis(out, v, "yaxis", 1, 0, 10, {}, v.fLabels);
    WriteAxis(out, v, "zaxis", 1, 0, 1, {}, false);
  });
  for (double x : {1.0, 3.0, 9.0, 2.0})  // fScalefactor, fTsumwy, fTsumwy2, fTsumwxy
    b.F64(x);
  b.End(th2);
  b.U32(12);
  for (int i = 0; i < 12; ++i)
    b.F32(float(i) + 0.5f);
  b.End(th2f);
  // The stored name of the 2-D histogram is that of its TNamed: "h".
  return {"TH2F", "m", b.fBytes};
}

class ClassVersions : public testing::TestWithParam<Variant> {};

TEST_P(ClassVersions, HistogramReadsTheSameWhateverItCarries)
{
  const Variant& v = GetParam();
  const auto file = rootio::File::OpenBuffer(MakeFile({TH1DRecord(v), TH2FRecord(v)}), v.fName);

  const auto h = file->Get<rootio::Hist1D>("h");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->GetName(), "h");
  EXPECT_EQ(h->GetTitle(), "a histogram");
  ASSERT_EQ(h->GetNbinsX(), 3);
  EXPECT_EQ(h->GetXaxis()->GetXbins(), (std::vector<double>{0, 1, 2.5, 4}));
  EXPECT_EQ(h->GetBinWidth(2), 1.5);
  EXPECT_EQ(h->GetXaxis()->FindBin(2.6), 3);
  EXPECT_EQ(h->GetContents(), (std::vector<double>{0.5, 1, 2, 3.5, 0.25}));
  EXPECT_EQ(h->GetBinError(3), 2.0);
  EXPECT_EQ(h->GetEntries(), 7.0);
  EXPECT_EQ(h->GetMean(), 2.0);
  EXPECT_EQ(h->GetRMS(), std::sqrt(std::fabs(40.0 / 6.5 - 4.0)));
  EXPECT_EQ(h->GetNFunctions(), v.fFunctions ? 3 : 0);

  const auto m = file->Get<rootio::Hist2D>("m");
  ASSERT_TRUE(m);
  ASSERT_EQ(m->GetNbinsX(), 2);
  ASSERT_EQ(m->GetNbinsY(), 1);
  EXPECT_EQ(m->GetYaxis()->GetXmax(), 10.0);
  EXPECT_EQ(m->GetBinContent(m->FindBin(0.5, 5)), 6.5);  // cell 2 + 4 * 1
  EXPECT_EQ(m->GetTsumwy(), 3.0);
  EXPECT_EQ(m->GetTsumwxy(), 2.0);
  EXPECT_EQ(m->GetMean(2), 3.0 / 6.5);
}

INSTANTIATE_TEST_SUITE_P(RootReleases, ClassVersions, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& testCase) {
                           return std::string(testCase.param.fName);
                         });

TEST(ClassVersions, CorruptObjectInsideTheFunctionListDoesNotBreakTheHistogram)
{
  Variant v = kVariants[5];
  Record r = TH1DRecord(v);
  // The stats box's byte count claims more than the whole file holds.
  const std::string pave = "TPaveStats";
  auto it = std::search(r.fPayload.begin(), r.fPayload.end(), pave.begin(), pave.end());
  ASSERT_NE(it, r.fPayload.end());
  const std::size_t count = std::size_t(it - r.fPayload.begin()) - 8;
  r.fPayload[count] = 0x40;
  r.fPayload[count + 1] = 0x7f;
  const auto file = rootio::File::OpenBuffer(MakeFile({r}), "overrun");
  // The list's own byte count is intact, so the histogram still reads whole.
  const auto h = file->Get<rootio::Hist1D>("h");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->GetContents(), (std::vector<double>{0.5, 1, 2, 3.5, 0.25}));
  EXPECT_EQ(h->GetEntries(), 7.0);
}

}  // namespace
