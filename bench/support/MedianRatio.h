#pragma once
// Runs the registered benchmarks with several repetitions in a random
// interleaved order (so both sides of a ratio see the same machine state),
// keeps the median of each and prints the ratio of a measured benchmark to its
// baseline. Ratios are of CPU time: every compared benchmark runs on one thread,
// and CPU time does not count the time other processes hold the core; those marked
// UseRealTime (work handed to other threads) by the clock.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Ratio {
  std::string measured, baseline;  // benchmark names with their argument, e.g. "BM_X/1024"
  double goal;                     // the ratio must stay at or below this
};

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        // Known by the plain name ("BM_X/1024") and the aggregate's ("BM_X/1024_median").
        const double item = run.counters.count("items_per_second") ? double(run.counters.at("items_per_second")) : 0.0;
        for (const std::string& name : {run.run_name.str(), run.benchmark_name()}) {
          // Benchmarks that hand work to other threads are timed by the clock.
          medians[name] = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
          items[name] = item;
          for (const auto& counter : run.counters) counters[name][counter.first] = double(counter.second);
        }
      }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians, items;
  std::map<std::string, std::map<std::string, double>> counters;
};

// A benchmark whose items per second must reach a floor.
struct Rate {
  std::string measured;
  double floor;
};

// A counter of a benchmark that must lie within [low, high].
struct Bound {
  std::string measured, counter;
  double low, high;
};

// Returns 0 when every ratio, rate and bound is within its goal; one that was not
// measured fails too. `groups`, when given, are
// benchmark filters run one after another, each interleaved within itself: for
// benchmarks that change the state of a process the others share.
inline int RunAndCompare(int argc, char** argv, const std::vector<Ratio>& ratios, const std::vector<Rate>& rates = {},
                         int repetitions = 5, const std::vector<std::string>& groups = {},
                         const std::vector<Bound>& bounds = {}) {
  std::vector<char*> args(argv, argv + argc);
  std::string reps = "--benchmark_repetitions=" + std::to_string(repetitions);
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, {reps.data(), aggregates.data(), interleave.data()});
  int n = int(args.size());
  benchmark::Initialize(&n, args.data());
  MedianReporter reporter;
  if (groups.empty()) benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const std::string& group : groups) benchmark::RunSpecifiedBenchmarks(&reporter, group);
  int failed = 0;
  for (const Ratio& r : ratios) {
    const auto m = reporter.medians.find(r.measured), b = reporter.medians.find(r.baseline);
    if (m == reporter.medians.end() || b == reporter.medians.end() || b->second <= 0) {
      std::printf("ratio %s / %s not measured (goal <= %.2f) OVER\n", r.measured.c_str(), r.baseline.c_str(), r.goal);
      ++failed;
      continue;
    }
    const double ratio = m->second / b->second;
    const bool ok = ratio <= r.goal;
    failed += !ok;
    std::printf("ratio %s / %s = %.2f (goal <= %.2f) %s\n", r.measured.c_str(), r.baseline.c_str(), ratio, r.goal,
                ok ? "ok" : "OVER");
  }
  for (const Rate& r : rates) {
    const auto it = reporter.items.find(r.measured);
    if (it == reporter.items.end()) {
      std::printf("rate %s not measured (goal >= %.0f/s) UNDER\n", r.measured.c_str(), r.floor);
      ++failed;
      continue;
    }
    const bool ok = it->second >= r.floor;
    failed += !ok;
    std::printf("rate %s = %.0f/s (goal >= %.0f/s) %s\n", r.measured.c_str(), it->second, r.floor, ok ? "ok" : "UNDER");
  }
  for (const Bound& b : bounds) {
    const auto run = reporter.counters.find(b.measured);
    const bool found = run != reporter.counters.end() && run->second.count(b.counter);
    const double value = found ? run->second.at(b.counter) : 0.0;
    const bool ok = found && value >= b.low && value <= b.high;
    failed += !ok;
    std::printf("rate %s %s = %.2f (goal %.2f..%.2f) %s\n", b.measured.c_str(), b.counter.c_str(), value, b.low, b.high,
                ok ? "ok" : (found ? "OUTSIDE" : "not measured"));
  }
  benchmark::Shutdown();
  return failed ? 1 : 0;
}

}  // namespace benchratio
