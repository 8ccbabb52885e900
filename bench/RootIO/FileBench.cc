// SPDX-License-Identifier: BSD-3-Clause
// Reading every histogram of a ROOT file (Open, then Get of each) beside the
// floor of that work: inflating the same compressed payloads alone, already
// in memory, into one reused buffer, with zlib (what the reader would be
// without libdeflate) and with libdeflate (what it uses when installed).
// Three files, zlib-compressed as ROOT 6 writes them: 1000 TH1D of 3000
// bins, 1000 TH1D of 30000 bins, 300 TH2D of 80 x 80 bins. Before timing,
// every histogram read back is compared with what was written. The closing
// lines give read / zlib and read / libdeflate per file.

#include <RootIO/File.h>
#include <RootIO/Writer.h>

#include <common/RatioReporter.h>

#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef ORVANE_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Describes one test file; its index in kSamples is also the benchmark argument and selects the
// cached path and records.
struct Sample {
  const char* fName;
  int fHistograms;
  int fNX;
  int fNY;  // 0 for TH1D
};

const Sample kSamples[] = {{"1000 TH1D x 3000 bins", 1000, 3000, 0},
                           {"1000 TH1D x 30000 bins", 1000, 30000, 0},
                           {"300 TH2D x 80x80 bins", 300, 80, 80}};
constexpr int kFiles = sizeof kSamples / sizeof kSamples[0];

// Counts of a filled histogram: whole numbers around 20 that wander from
// bin to bin, as the cell contents of a real spectrum do.
double
Content(const int histogram, const int cell)
{
  // A pure function of its arguments, so ReadAndCompare can recompute the expected values instead
  // of keeping copies. The factor 100003 exceeds the cell counts used here, which keeps the
  // (histogram, cell) pairs distinct. Results are whole numbers from 14 to 30, exact in a double;
  // Content(0, 0) is 14.
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(histogram * 100003 + cell);
  state ^= state >> 15;
  return 14 + (histogram % 5) + static_cast<double>(state % 13);
}

std::string
HistogramName(const int i)
{
  // Writing and reading both take the name from here, since Get finds a histogram by it.
  return "h" + std::to_string(i);
}

struct File {
  std::string fPath;
};

// Writes file number index on the first call and afterwards returns the cached entry. An empty
// fPath marks a file not yet written. The static array has no lock, so calls must come from one
// thread.
const File&
Written(const int index)
{
  static File files[kFiles];
  File& file = files[index];
  if (file.fPath.empty()) {
    const Sample& sample = kSamples[index];
    // The process id keeps simultaneous runs from overwriting each other's files.
    file.fPath = "/tmp/orvane-rootio-bench-" + std::to_string(::getpid()) + "-" + std::to_string(index) + ".root";
    rootio::Writer out(file.fPath, rootio::Writer::kZlib);
    for (int i = 0; i < sample.fHistograms; ++i) {
      if (sample.fNY == 0) {
        rootio::Hist1D h(HistogramName(i), "signal", sample.fNX, 0, 300);
        // The loop runs over GetNcells() rather than fNX, the same flat cell index that
        // ReadAndCompare uses when it checks the contents.
        for (int cell = 0; cell < h.GetNcells(); ++cell)
          h.SetBinContent(cell, Content(i, cell));
        out.Write(h);
      } else {
        rootio::Hist2D h(HistogramName(i), "density", sample.fNX, 0, 1, sample.fNY, 0, 1);
        for (int cell = 0; cell < h.GetNcells(); ++cell)
          h.SetBinContent(cell, Content(i, cell));
        out.Write(h);
      }
    }
    // The file is closed before its path is handed out, because callers open it at once.
    out.Close();
  }
  return file;
}

// One histogram as stored: the bytes after the key header, and the length they inflate to.
struct Record {
  std::vector<std::uint8_t> fStored;
  std::size_t fObjlen;
};

// The stored (compressed) payloads of all histograms of a file, read once.
const std::vector<Record>&
StoredRecords(const int index)
{
  static std::vector<Record> records[kFiles];
  std::vector<Record>& out = records[index];
  if (out.empty()) {
    const std::string& path = Written(index).fPath;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const rootio::Key& key : rootio::File::Open(path)->GetListOfKeys()) {
      // fNbytes counts the key header as well, so the payload runs from fSeekKey + fKeylen to
      // fSeekKey + fNbytes. With fSeekKey 1000, fKeylen 60 and fNbytes 560 it is bytes 1060 to
      // 1559, 500 in all.
      const auto from = bytes.begin() + key.fSeekKey + key.fKeylen;
      out.push_back({{from, bytes.begin() + key.fSeekKey + key.fNbytes}, std::size_t(key.fObjlen)});
    }
  }
  return out;
}

template <class Histogram>
std::unique_ptr<Histogram>
Get(const rootio::File& file, const int i)
{
  return file.Get<Histogram>(HistogramName(i));
}

// Reads every histogram and counts those whose every cell is as written.
int
ReadAndCompare(const int index)
{
  // Also creates the file if needed, through Written. Exact comparison of doubles is right here,
  // since the contents are small whole numbers.
  const Sample& sample = kSamples[index];
  const auto file = rootio::File::Open(Written(index).fPath);
  int same = 0;
  for (int i = 0; i < sample.fHistograms; ++i) {
    const std::vector<double> contents =
        sample.fNY == 0 ? Get<rootio::Hist1D>(*file, i)->GetContents() : Get<rootio::Hist2D>(*file, i)->GetContents();
    bool equal = true;
    for (std::size_t cell = 0; cell < contents.size(); ++cell)
      equal = equal && contents[cell] == Content(i, static_cast<int>(cell));
    same += equal;
  }
  return same;
}

void
ReadAllHistograms(benchmark::State& state)
{
  const int index = static_cast<int>(state.range(0));
  const Sample& sample = kSamples[index];
  // Called before the loop, so that writing the file is not timed. Open stands inside the loop and
  // is part of each measured pass.
  const std::string& path = Written(index).fPath;
  for (auto _ : state) {
    const auto file = rootio::File::Open(path);
    for (int i = 0; i < sample.fHistograms; ++i) {
      if (sample.fNY == 0)
        benchmark::DoNotOptimize(Get<rootio::Hist1D>(*file, i)->GetContents().data());
      else
        benchmark::DoNotOptimize(Get<rootio::Hist2D>(*file, i)->GetContents().data());
    }
  }
  // kIsRate divides the total number of histograms by the elapsed time.
  state.counters["histograms/s"] =
      benchmark::Counter(double(sample.fHistograms) * state.iterations(), benchmark::Counter::kIsRate);
}

// Calls inflate(in, packed, out, length) for every block of every record
// into one reused buffer.
template <class Inflate>
void
InflateEveryBlock(benchmark::State& state, Inflate&& inflate)
{
  // The records are loaded and the buffer is sized for the largest one before timing starts, so
  // the loop measures inflation without file access or buffer allocation.
  const std::vector<Record>& records = StoredRecords(static_cast<int>(state.range(0)));
  std::size_t largest = 0;
  for (const Record& record : records)
    largest = std::max(largest, record.fObjlen);
  std::vector<std::uint8_t> out(largest);
  for (auto _ : state) {
    for (const Record& record : records) {
      // at walks the compressed bytes and done the output. A payload is a chain of blocks, each a
      // 9-byte header and its packed data, and it ends when the output reaches fObjlen. This
      // relies on the payloads being stored compressed, as otherwise there are no headers to read.
      std::size_t at = 0, done = 0;
      while (done < record.fObjlen) {
        const std::uint8_t* h = record.fStored.data() + at;
        // Both sizes are three bytes, lowest first: 0x10 0x27 0x00 is 16 + 39 * 256 = 10000. A
        // block can thus hold at most 16777215 bytes.
        const std::size_t packed = h[3] | h[4] << 8 | h[5] << 16;
        const std::size_t length = h[6] | h[7] << 8 | h[8] << 16;
        // SkipWithError marks the run as failed but does not leave these inner loops; at and done
        // still advance by the header's sizes.
        if (!inflate(h + 9, packed, out.data() + done, length))
          state.SkipWithError("a block does not inflate");
        at += 9 + packed;
        done += length;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["histograms/s"] =
      benchmark::Counter(double(records.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

void
InflateWithZlib(benchmark::State& state)
{
  InflateEveryBlock(state, [](const std::uint8_t* in, std::size_t packed, std::uint8_t* out, std::size_t length) {
    // uncompress takes the room available in produced and returns the bytes written there.
    // Checking it as well as the status catches a block that ends short of its header's length.
    uLongf produced = static_cast<uLongf>(length);
    return uncompress(out, &produced, in, static_cast<uLong>(packed)) == Z_OK && produced == length;
  });
}

#ifdef ORVANE_HAVE_LIBDEFLATE
void
InflateWithLibdeflate(benchmark::State& state)
{
  // One decompressor serves the whole run, so its allocation stays out of the timed loop.
  libdeflate_decompressor* const decompressor = libdeflate_alloc_decompressor();
  InflateEveryBlock(state, [&](const std::uint8_t* in, std::size_t packed, std::uint8_t* out, std::size_t length) {
    // With a null pointer for the actual size, libdeflate reports success only if exactly length
    // bytes come out.
    return libdeflate_zlib_decompress(decompressor, in, packed, out, length, nullptr) == LIBDEFLATE_SUCCESS;
  });
  libdeflate_free_decompressor(decompressor);
}
#endif

}  // namespace

// DenseRange runs each benchmark once per file and appends the index to its name, as in
// ReadAllHistograms/0; main rebuilds these names for the ratios.
BENCHMARK(ReadAllHistograms)->DenseRange(0, kFiles - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(InflateWithZlib)->DenseRange(0, kFiles - 1)->Unit(benchmark::kMillisecond);
#ifdef ORVANE_HAVE_LIBDEFLATE
BENCHMARK(InflateWithLibdeflate)->DenseRange(0, kFiles - 1)->Unit(benchmark::kMillisecond);
#endif

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  bool identical = true;
  for (int index = 0; index < kFiles; ++index) {
    // This pass also writes the files. A mismatch does not stop the timing but makes the exit
    // status 1.
    const int same = ReadAndCompare(index);
    std::printf("%s: %d of %d histograms read back exactly as written\n", kSamples[index].fName, same,
                kSamples[index].fHistograms);
    identical = identical && same == kSamples[index].fHistograms;
  }
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int index = 0; index < kFiles; ++index) {
    const std::string arg = "/" + std::to_string(index);
    // The first name is divided by the second in the printed ratio, so 1 would mean that reading
    // costs no more than inflating. The libdeflate benchmark is registered only when
    // ORVANE_HAVE_LIBDEFLATE is defined.
    reporter.Compare({{kSamples[index].fName, "ReadAllHistograms" + arg, "InflateWithZlib" + arg},
                      {kSamples[index].fName, "ReadAllHistograms" + arg, "InflateWithLibdeflate" + arg}},
                     [](const std::string& label, const auto& read, const auto& floor) {
                       std::printf("%-24s read %8.2f ms, %-28s %8.2f ms: read / inflate %.2f\n", label.c_str(),
                                   read.GetAdjustedRealTime(), (floor.benchmark_name() + " alone").c_str(),
                                   floor.GetAdjustedRealTime(),
                                   read.GetAdjustedRealTime() / floor.GetAdjustedRealTime());
                     });
  }
  // Written returns the cached paths here, since the comparison above has already created all the
  // files.
  for (int index = 0; index < kFiles; ++index)
    std::remove(Written(index).fPath.c_str());
  benchmark::Shutdown();
  return identical ? 0 : 1;
}
