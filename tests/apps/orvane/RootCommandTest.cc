// SPDX-License-Identifier: BSD-3-Clause
// orvane root ls / dump on the real files: the JSON output lists what JSROOT
// reads (expected.json), with every number reading back to the same double,
// and names that are absent or not histograms fail with a message.

#include <RootIO/File.h>
#include <common/CommandLineRun.h>
#include <common/RealRootFiles.h>
#include <common/TemporaryDirectory.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs orvane root ls and root dump and compares what they print with two references: the recorded
// contents of real ROOT files, and the values our own reader gives for the same histograms. Most
// tests go through Orvane, which joins both output streams, while those that need standard output
// alone call RunOrvane directly. For a directory that lists itself, Bytes writes a minimal ROOT
// file field by field, with offsets that must agree with the sizes of the records.
const std::string& kDir = orvane::test::kRealRootFiles;

struct RunResult {
  int fStatus;
  std::string fOutput;
};

// Standard output and error together.
RunResult
Orvane(const std::vector<std::string>& arguments)
{
  // Errors follow the output and are not interleaved with it. The JSON parser rejects trailing
  // text, so a --json run that also wrote to standard error would fail to parse.
  const orvane::test::CommandLineRun run = orvane::test::RunOrvane(arguments);
  return {run.fStatus, run.fOut + run.fError};
}

const nlohmann::json&
Expected()
{
  return orvane::test::RealRootFileContents();
}

// Once a hang: opening a FIFO for reading waits for a writer.
TEST(RootCommand, SpecialFilesAreRefusedAtOnce)
{
  const orvane::test::TemporaryDirectory folder;
  const std::string fifo = (folder.GetPath() / "f").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A FIFO without a writer would block, /dev/zero never ends and a directory has no bytes to
  // read, so the kind of file must be found out before reading.
  for (const std::string& path : {fifo, std::string("/dev/zero"), folder.GetPath().string()}) {
    const RunResult run = Orvane({"root", "ls", path});
    EXPECT_EQ(run.fStatus, 1) << path;
    EXPECT_NE(run.fOutput.find(path + ": cannot open: a"), std::string::npos) << run.fOutput;
    EXPECT_NE(run.fOutput.find(", not a regular file"), std::string::npos) << run.fOutput;
  }
}

TEST(RootCommand, LsJsonListsTheKeysJsrootReads)
{
  for (const auto& [file, expected] : Expected().items()) {
    const RunResult run = Orvane({"root", "ls", "--json", kDir + file});
    ASSERT_EQ(run.fStatus, 0) << run.fOutput;
    const nlohmann::json listed = nlohmann::json::parse(run.fOutput);
    // Fatal on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(listed.size(), expected["keys"].size()) << file;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      EXPECT_EQ(listed[i]["name"], expected["keys"][i]["name"]) << file;
      EXPECT_EQ(listed[i]["cycle"], expected["keys"][i]["cycle"]) << file;
      EXPECT_EQ(listed[i]["class"], expected["keys"][i]["className"]) << file;
    }
  }
}

TEST(RootCommand, DumpJsonGivesEveryStoredValueExactly)
{
  for (const auto& [file, expected] : Expected().items()) {
    for (const auto& key : expected["keys"]) {
      // Keys recorded without contents have nothing to compare with a dump.
      if (!key.contains("contents"))
        continue;
      const std::string name = key["name"].get<std::string>();
      const RunResult run = Orvane({"root", "dump", "--json", kDir + file, name});
      ASSERT_EQ(run.fStatus, 0) << run.fOutput;
      const nlohmann::json dumped = nlohmann::json::parse(run.fOutput);
      const std::string where = file + " " + name;
      EXPECT_EQ(dumped["class"], key["className"]) << where;
      EXPECT_EQ(dumped["cycle"], key["cycle"]) << where;
      EXPECT_EQ(dumped["title"], key["title"]) << where;
      for (const char* field : {"entries", "tsumw", "tsumw2", "tsumwx", "tsumwx2", "tsumwy", "tsumwy2", "tsumwxy"}) {
        // Presence is compared too, so a sum that the reference lacks must not appear in the dump.
        EXPECT_EQ(dumped.contains(field), key.contains(field)) << where << " " << field;
        if (key.contains(field)) {
          // Compared as doubles and with no tolerance, so the printed digits must read back to
          // exactly the stored value.
          EXPECT_EQ(dumped[field].get<double>(), key[field].get<double>()) << where << " " << field;
        }
      }
      for (const char* axis : {"xaxis", "yaxis"}) {
        EXPECT_EQ(dumped.contains(axis), key.contains(axis)) << where;
        if (!key.contains(axis))
          continue;
        EXPECT_EQ(dumped[axis]["nbins"], key[axis]["nbins"]) << where;
        EXPECT_EQ(dumped[axis]["xmin"].get<double>(), key[axis]["xmin"].get<double>()) << where;
        EXPECT_EQ(dumped[axis]["xmax"].get<double>(), key[axis]["xmax"].get<double>()) << where;
        EXPECT_EQ(dumped[axis]["edges"].get<std::vector<double>>(), key[axis]["edges"].get<std::vector<double>>())
            << where;
      }
      EXPECT_EQ(dumped["contents"].get<std::vector<double>>(), key["contents"].get<std::vector<double>>()) << where;
      // mean and RMS as the library reports them, to the last bit.
      const auto f = rootio::File::Open(kDir + file);
      double mean, rms;
      // Only two-dimensional histograms have a y axis in the reference, so its presence picks the
      // type to read.
      if (key.contains("yaxis")) {
        const auto h = f->Get<rootio::Hist2D>(name);
        mean = h->GetMean();
        rms = h->GetRMS();
      } else {
        const auto h = f->Get<rootio::Hist1D>(name);
        mean = h->GetMean();
        rms = h->GetRMS();
      }
      EXPECT_EQ(dumped["mean"].get<double>(), mean) << where;
      EXPECT_EQ(dumped["rms"].get<double>(), rms) << where;
    }
  }
}

TEST(RootCommand, AbsentNamesAndOtherClassesFailWithAMessage)
{
  struct Failure {
    std::vector<std::string> fArguments;  // *.root: a file in the folder of the real files
    const char* fMessage;
  };
  // Absent key, wrong class with and without --json, and absent file; each must end with status 1
  // and its own message.
  const Failure cases[] = {
      {{"root", "dump", "uproot-hepdata-example.root", "nothere"}, "no key 'nothere'"},
      {{"root", "dump", "--json", "uproot-hepdata-example.root", "ntuple"}, "is of class TNtuple, not a histogram"},
      {{"root", "dump", "uproot-HZZ-lz4.root", "events"}, "is of class TTree"},
      {{"root", "ls", "no-such-file.root"}, "cannot open"},
  };
  for (const Failure& c : cases) {
    std::vector<std::string> arguments = c.fArguments;
    for (std::string& argument : arguments)
      if (argument.size() > 5 && argument.compare(argument.size() - 5, 5, ".root") == 0)
        argument = kDir + argument;
    const RunResult run = Orvane(arguments);
    EXPECT_EQ(run.fStatus, 1) << c.fMessage << ": " << run.fOutput;
    EXPECT_NE(run.fOutput.find("orvane: "), std::string::npos) << run.fOutput;
    EXPECT_NE(run.fOutput.find(c.fMessage), std::string::npos) << run.fOutput;
  }
}

// Big-endian bytes of a small-format file, built by hand.
struct Bytes {
  std::vector<unsigned char> fData;
  // High byte first: 0x0123 becomes 01 23. Bits above the lowest 16 are dropped by the casts.
  void U16(unsigned v)
  {
    fData.push_back(static_cast<unsigned char>(v >> 8));
    fData.push_back(static_cast<unsigned char>(v));
  }
  // The high half goes first: 62400, which is 0xF3C0, becomes 00 00 F3 C0.
  void U32(unsigned long v)
  {
    U16(unsigned(v >> 16) & 0xffff);
    U16(unsigned(v) & 0xffff);
  }
  // One length byte and then the characters, without a terminating zero; meant for short names
  // only, as a ROOT string of 255 or more characters has another form.
  void Str(const std::string& s)
  {
    fData.push_back(static_cast<unsigned char>(s.size()));
    fData.insert(fData.end(), s.begin(), s.end());
  }
  // A key header with 32-bit seeks.
  void Key(const std::string& cls, const std::string& name, unsigned nbytes, unsigned objlen, unsigned cycle,
           unsigned seek)
  {
    U32(nbytes);
    U16(4);
    U32(objlen);
    U32(0);
    // Length of this header: 26 bytes of numbers, three length bytes and the characters of class
    // and name, the title being empty. "TDirectory" and "d" give 29 + 10 + 1 = 40, the dirKeylen
    // of the test below; "TFile" and "f" give 35.
    U16(unsigned(29 + cls.size() + name.size()));
    U16(cycle);
    U32(seek);
    U32(100);
    Str(cls);
    Str(name);
    Str("");
  }
  // A TDirectory record with its (zero) UUID.
  void Directory(unsigned nbytesKeys, unsigned seekKeys)
  {
    U16(5);
    U32(0);
    U32(0);
    U32(nbytesKeys);
    U32(0);
    U32(100);
    U32(0);
    U32(seekKeys);
    // The numbers above take 2 + 7 * 4 = 30 bytes; with these 18 the record is 48 bytes long,
    // which dirRecord must match.
    fData.resize(fData.size() + 18, 0);
  }
};

TEST(RootCommand, LsOfADirectoryListedUnderItselfEnds)
{
  // Directory "d" (its key at 200) whose list names "d" twice, both times itself:
  // a listing that followed every key would double at each level.
  const unsigned dirKey = 200, dirKeylen = 40, dirRecord = 48;
  // The record of "d" ends here, at 200 + 40 + 48 = 288, and its key list follows directly.
  const unsigned innerList = dirKey + dirKeylen + dirRecord;
  // A key list is a header of its own, a 32-bit count and the key headers: 40 + 4 + 2 * 40 = 124
  // bytes, so the top list starts at 412.
  const unsigned innerBytes = dirKeylen + 4 + 2 * dirKeylen;
  const unsigned topList = innerList + innerBytes;
  // The header of the top list is 35 bytes for "TFile" and "f": 35 + 4 + 40 = 79, and the file
  // ends at 491.
  const unsigned topBytes = 35 + 4 + dirKeylen;
  Bytes b;
  b.fData = {'r', 'o', 'o', 't'};
  b.U32(62400);
  b.U32(100);
  b.U32(topList + topBytes);  // fEND
  // The rest of the file header stays zero up to byte 100, where the header above says the first
  // record begins.
  b.fData.resize(100, 0);
  b.Directory(topBytes, topList);
  // The top directory record ends at 148; zeros fill the gap so that the key of "d" lands at 200.
  b.fData.resize(dirKey, 0);
  b.Key("TDirectory", "d", dirKeylen + dirRecord, dirRecord, 1, dirKey);
  b.Directory(innerBytes, innerList);
  b.Key("TDirectory", "d", innerBytes, innerBytes - dirKeylen, 1, innerList);
  b.U32(2);
  // Two cycles make the entries distinct keys, but both seek back to 200, the directory that holds
  // them.
  for (unsigned cycle : {1u, 2u})
    b.Key("TDirectory", "d", dirKeylen + dirRecord, dirRecord, cycle, dirKey);
  b.Key("TFile", "f", topBytes, topBytes - 35, 1, topList);
  b.U32(1);
  b.Key("TDirectory", "d", dirKeylen + dirRecord, dirRecord, 1, dirKey);
  // Checks the hand-made layout: if a writer and the computed offsets disagree, the seeks point to
  // the wrong bytes and the test would prove nothing.
  ASSERT_EQ(b.fData.size(), topList + topBytes);
  const std::string path = orvane::test::ProcessTemporaryDirectory() + "self-listing-directory.root";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.fData.data()), b.fData.size());

  const RunResult run = Orvane({"root", "ls", "--json", path});
  ASSERT_EQ(run.fStatus, 0) << run.fOutput;
  const nlohmann::json listed = nlohmann::json::parse(run.fOutput);
  // The entries are "d" and its two keys "d/d", cycles 1 and 2. Both inner keys are listed, but
  // neither is followed, as that would add names such as "d/d/d".
  ASSERT_EQ(listed.size(), 3u) << run.fOutput;
  EXPECT_EQ(listed[0]["name"], "d");
  EXPECT_EQ(listed[1]["name"], "d/d");
  EXPECT_EQ(listed[2]["cycle"], 2);
}

// root dump in text and tsv gives each cell its bin edges and centre, the
// under- and overflow reaching to infinity.
// Axis titles (ROOT's "title;x;y" as ROOT stores it) are shown with their
// axes; an axis without one says nothing of it.
TEST(RootCommand, DumpShowsTheAxisTitles)
{
  const std::string example = std::string(ORVANE_SOURCE_DIR) + "/examples/skelmar-single-muon.root";
  const orvane::test::CommandLineRun json = orvane::test::RunOrvane({"root", "dump", "--json", example, "p60_1"});
  ASSERT_EQ(json.fStatus, 0) << json.fError;
  const nlohmann::json dumped = nlohmann::json::parse(json.fOut);
  EXPECT_EQ(dumped["title"], "Single-muon signal at 60 deg");
  EXPECT_EQ(dumped["xaxis"]["title"], "S [VEM]");
  const orvane::test::CommandLineRun text = orvane::test::RunOrvane({"root", "dump", example, "p60_1"});
  // The upper limit is printed with all the digits needed to read back the same double, not
  // rounded to 29.95.
  EXPECT_NE(text.fOut.find("x axis: 300 bins from -0.05 to 29.950000000000003, equal widths, title \"S [VEM]\"\n"),
            std::string::npos)
      << text.fOut.substr(0, 200);
  const orvane::test::CommandLineRun untitled =
      orvane::test::RunOrvane({"root", "dump", kDir + "gauss-h2.root", "h2d-var"});
  EXPECT_EQ(untitled.fOut.find(", title"), std::string::npos) << untitled.fOut.substr(0, 200);
}

TEST(RootCommand, DumpGivesEachCellItsEdgesAndCentre)
{
  const std::string path = kDir + "gauss-h2.root";
  // The library reads the same histogram directly and supplies the values each printed line is
  // held against.
  const auto file = rootio::File::Open(path);
  const std::string name = "h2d-var";  // variable bins on both axes
  const auto h = file->Get<rootio::Hist2D>(name);
  ASSERT_TRUE(h);
  const orvane::test::CommandLineRun tsv = orvane::test::RunOrvane({"root", "dump", path, name, "--format", "tsv"});
  ASSERT_EQ(tsv.fStatus, 0) << tsv.fError;
  std::istringstream lines(tsv.fOut);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "cell\tix\tx_low\tx_high\tx_center\tiy\ty_low\ty_high\ty_center\tcontent");
  const rootio::Axis& x = *h->GetXaxis();
  const rootio::Axis& y = *h->GetYaxis();
  int cells = 0;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    int cell, ix, iy;
    // Read as text because stream extraction into a double does not accept "inf" or "nan"; finite
    // values go through std::stod below.
    std::string xLow, xHigh, xCenter, yLow, yHigh, yCenter;
    double content;
    in >> cell >> ix >> xLow >> xHigh >> xCenter >> iy >> yLow >> yHigh >> yCenter >> content;
    // Lines must come in cell order from 0 with no gap. The counter goes up here and is the total
    // checked after the loop.
    ASSERT_EQ(cell, cells++);
    // x runs fastest and each row has two more cells than bins, for the flows: with 4 bins in x,
    // ix 2 and iy 1 are cell 2 + 6 * 1 = 8.
    EXPECT_EQ(cell, ix + (x.GetNbins() + 2) * iy);
    EXPECT_EQ(content, h->GetBinContent(cell));
    const auto expect = [](const rootio::Axis& axis, int bin, const std::string& low, const std::string& high,
                           const std::string& center) {
      // Bin 0 is the underflow: it ends where the axis starts, and an interval without a lower end
      // has no centre.
      if (bin == 0) {
        EXPECT_EQ(low, "-inf");
        EXPECT_EQ(std::stod(high), axis.GetXmin());
        EXPECT_EQ(center, "nan");
      } else if (bin > axis.GetNbins()) {
        EXPECT_EQ(std::stod(low), axis.GetXmax());
        EXPECT_EQ(high, "inf");
      } else {
        EXPECT_EQ(std::stod(low), axis.GetBinLowEdge(bin));
        EXPECT_EQ(std::stod(high), axis.GetBinUpEdge(bin));
        EXPECT_EQ(std::stod(center), axis.GetBinCenter(bin));
      }
    };
    // The same rule holds for each axis by itself, so a corner cell is infinite in both x and y.
    expect(x, ix, xLow, xHigh, xCenter);
    expect(y, iy, yLow, yHigh, yCenter);
  }
  // GetNcells counts the flow cells too, so a dump that left them out would come up short.
  EXPECT_EQ(cells, h->GetNcells());
  const orvane::test::CommandLineRun text = orvane::test::RunOrvane({"root", "dump", path, name});
  // The text form has lines ahead of its table, hence the line break before the column names.
  EXPECT_NE(text.fOut.find("\ncell  ix  x_low"), std::string::npos) << text.fOut.substr(0, 600);
}

}  // namespace
