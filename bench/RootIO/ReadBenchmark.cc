// Reading a file of 1000 TH1D of 3000 bins (zlib, as ROOT 6 writes them):
// Open plus Get of every histogram, beside the physical floor of that work,
// inflating the same compressed bytes alone (already in memory) with zlib.
// The ratio read / floor is printed at the end.

#include <RootIO/File.h>
#include <RootIO/Writer.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The closing printf in main spells out both numbers as text, so a change here needs one there.
constexpr int kHistograms = 1000;
constexpr int kBins = 3000;

const std::string&
FilePath()
{
  // The initializer of a static local runs once, so the first call writes the file and later calls
  // only return its path.
  static const std::string path = [] {
    const std::string p = "/tmp/orvane-rootio-bench-" + std::to_string(::getpid()) + ".root";
    rootio::Writer out(p, rootio::Writer::kZlib);
    for (int i = 0; i < kHistograms; ++i) {
      rootio::Hist1D h("h" + std::to_string(i), "signal", kBins, 0, 300);
      // Each histogram gets 60000 entries spread evenly by the fractional part of a multiple of k.
      // The factor (1 + i % 5) / 5 varies the width: for i % 5 = 0 values stay below 62 and fill
      // about a fifth of the axis, for 4 they reach 310 and some pass the upper edge at 300.
      for (int k = 0; k < 20 * kBins; ++k)
        h.Fill((k * 0.618033988749895 - int(k * 0.618033988749895)) * 310 * (1 + i % 5) / 5);
      out.Write(h);
    }
    out.Close();
    return p;
  }();
  return path;
}

struct Record {
  std::vector<std::uint8_t> fStored;
  std::size_t fObjlen;
};

// The stored (compressed) payloads of all histograms, read once.
const std::vector<Record>&
StoredRecords()
{
  static const std::vector<Record> records = [] {
    std::ifstream in(FilePath(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Record> out;
    for (const rootio::Key& key : rootio::File::Open(FilePath())->GetListOfKeys()) {
      // Skips the key header, which fNbytes includes, so only the compressed blocks are kept.
      const auto from = bytes.begin() + key.fSeekKey + key.fKeylen;
      out.push_back({{from, bytes.begin() + key.fSeekKey + key.fNbytes}, std::size_t(key.fObjlen)});
    }
    return out;
  }();
  return records;
}

// Filled by Collector and read by main. The values are in the unit of the registered benchmarks,
// milliseconds, which the printf relies on.
double gReadSeconds = 0;
double gFloorSeconds = 0;

void
ReadAllHistograms(benchmark::State& state)
{
  // Makes sure that the file exists before the clock starts.
  FilePath();
  double bins = 0;
  for (auto _ : state) {
    const auto file = rootio::File::Open(FilePath());
    for (int i = 0; i < kHistograms; ++i) {
      const auto h = file->Get<rootio::Hist1D>("h" + std::to_string(i));
      bins += h->GetBinContent(1);
      benchmark::DoNotOptimize(h->GetMean());
    }
  }
  benchmark::DoNotOptimize(bins);
  state.counters["histograms/s"] =
      benchmark::Counter(double(kHistograms) * state.iterations(), benchmark::Counter::kIsRate);
}

// The floor: one zlib inflate per 9-byte block header, into a reused buffer.
void
InflateSameBytesAlone(benchmark::State& state)
{
  const std::vector<Record>& records = StoredRecords();
  std::vector<std::uint8_t> out;
  for (auto _ : state) {
    for (const Record& record : records) {
      // resize keeps the capacity, so the buffer stops allocating once it has held the largest
      // record.
      out.resize(record.fObjlen);
      std::size_t at = 0, done = 0;
      while (done < record.fObjlen) {
        const std::uint8_t* h = record.fStored.data() + at;
        const std::size_t packed = h[3] | h[4] << 8 | h[5] << 16;
        // Goes in as the room for this block and comes back as the bytes produced, which then move
        // done forward.
        uLongf length = static_cast<uLongf>(h[6] | h[7] << 8 | h[8] << 16);
        uncompress(out.data() + done, &length, h + 9, static_cast<uLong>(packed));
        at += 9 + packed;
        done += length;
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["histograms/s"] =
      benchmark::Counter(double(kHistograms) * state.iterations(), benchmark::Counter::kIsRate);
}

class Collector : public benchmark::ConsoleReporter {
 public:
  // Picks the two times out of the results as they arrive. With repetitions the single runs pass
  // the filter too, but the median is reported after them and overwrites their values.
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs) {
      // With --benchmark_repetitions the median is kept.
      if (!run.aggregate_name.empty() && run.aggregate_name != "median")
        continue;
      if (run.run_name.function_name == "ReadAllHistograms")
        gReadSeconds = run.GetAdjustedRealTime();
      if (run.run_name.function_name == "InflateSameBytesAlone")
        gFloorSeconds = run.GetAdjustedRealTime();
    }
    // Passing the runs on keeps the usual console table.
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(ReadAllHistograms)->Unit(benchmark::kMillisecond);
BENCHMARK(InflateSameBytesAlone)->Unit(benchmark::kMillisecond);

int
main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  Collector reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The floor stays 0 if a filter left that benchmark out; the test then avoids a division by
  // zero.
  if (gFloorSeconds > 0)
    std::printf("1000 TH1D of 3000 bins: Open+Get %.2f ms, inflating the same bytes alone %.2f ms, ratio %.2f\n",
                gReadSeconds, gFloorSeconds, gReadSeconds / gFloorSeconds);
  std::remove(FilePath().c_str());
  benchmark::Shutdown();
  return 0;
}
