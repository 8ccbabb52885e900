// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCH_COMMON_RATIOREPORTER_H
#define BENCH_COMMON_RATIOREPORTER_H

// The console output of Google Benchmark, keeping every run so that a
// benchmark can print, once all have run, how our code compares with the
// plain algorithm measured beside it.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  /// Two runs to compare: ours and the plain one, by their benchmark names.
  struct Comparison {
    std::string fLabel;
    std::string fOurs;
    std::string fPlain;
  };

  /// Colours only on a terminal unless told otherwise.
  explicit RatioReporter(const OutputOptions options = isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) :
    ConsoleReporter(options)
  {}

  /// Keeps each benchmark's last run, or with repetitions its median, which
  /// is reported after the repetitions. A run that stopped with an error
  /// (a kernel this CPU lacks) has no counters to compare, so it is left out.
  void ReportRuns(const std::vector<Run>& runs) override
  {
    for (const Run& run : runs)
      if (!run.error_occurred && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        fRuns.insert_or_assign(run.run_name.str(), run);
    ConsoleReporter::ReportRuns(runs);
  }

  /// Calls print(label, ours, plain) with the kept runs of each comparison
  /// whose two benchmarks both ran (a filter may have left one out), in the
  /// order given.
  template <class Print>
  void Compare(const std::vector<Comparison>& comparisons, Print&& print) const
  {
    for (const Comparison& c : comparisons) {
      const auto ours = fRuns.find(c.fOurs);
      const auto plain = fRuns.find(c.fPlain);
      if (ours != fRuns.end() && plain != fRuns.end())
        print(c.fLabel, ours->second, plain->second);
    }
  }

  /// One line per comparison: both times of the kept runs and the speed-up
  /// plain time / ours (the label, or our benchmark's name without one).
  void PrintSpeedUps(const std::vector<Comparison>& comparisons) const
  {
    for (const Comparison& c : comparisons)
      Compare({c}, [&](const std::string& label, const Run& ours, const Run& plain) {
        std::printf("%-32s ours %.3g %s, plain %.3g %s: speed-up %.2f\n", (label.empty() ? c.fOurs : label).c_str(),
                    ours.GetAdjustedRealTime(), benchmark::GetTimeUnitString(ours.time_unit),
                    plain.GetAdjustedRealTime(), benchmark::GetTimeUnitString(plain.time_unit),
                    Seconds(plain) / Seconds(ours));
      });
  }

 private:
  static double Seconds(const Run& run)
  {
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }

  std::map<std::string, Run> fRuns;
};

}  // namespace bench

#endif
