/*
 * Runs comparisons that are declared as static objects. Their constructors fill one list before
 * main starts, and main registers each entry with Google Benchmark, which calls RunTrial once per
 * repetition to gather a pair of figures. When all have run, the medians of those pairs give one
 * verdict per name, and the verdicts decide the exit code.
 */
#include "Comparison.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace VemraDX::bench {
namespace {

struct Case {
  std::string name;
  double target;
  int trials;
  std::function<Trial()> prepare;
  Trial trial;
  std::vector<double> ours;
  std::vector<double> baseline;
  bool failed = false;
};

// A local static is made on first use, so the list exists whichever source file's static objects
// are constructed first.
std::vector<Case>& Cases() {
  static std::vector<Case> cases;
  return cases;
}

double Median(std::vector<double> values) {
  std::ranges::sort(values);
  // With 5 values both indices are 2; with 4 they are 1 and 2, whose mean is taken. `values` must
  // not be empty.
  return (values[(values.size() - 1) / 2] + values[values.size() / 2]) / 2;
}

double Worst(const std::vector<double>& values) {
  return std::ranges::max(values);
}

void RunTrial(benchmark::State& state, Case& subject) try {
  // Made by the first repetition, before the timed loop, and kept for the later ones.
  if (!subject.trial) subject.trial = subject.prepare();
  for ([[maybe_unused]] const auto iteration : state) {
    const Sample sample = subject.trial();
    state.counters["ours"] = subject.ours.emplace_back(sample.ours);
    state.counters["baseline"] = subject.baseline.emplace_back(sample.baseline);
  }
  // What the trial holds, such as a running panel, must not disturb the next comparison.
  if (std::ssize(subject.ours) == subject.trials) subject.trial = nullptr;
} catch (const std::exception& failure) {
  subject.failed = true;
  subject.trial = nullptr;
  state.SkipWithError(failure.what());
}

// Answers whether every comparison that ran met its target.
bool PrintVerdicts() {
  std::map<std::string, std::pair<double, double>> verdicts;
  for (const Case& subject : Cases()) {
    if (subject.ours.empty() && !subject.failed) continue;
    // "pass_idle/0x0" is filed under "pass_idle"; a name without a slash is kept whole.
    auto& [figure, target] = verdicts[subject.name.substr(0, subject.name.find('/'))];
    // A new entry starts at 0, so the larger ratio wins, and the infinity of a failed case
    // outlasts any sibling.
    figure = subject.failed ? std::numeric_limits<double>::infinity()
                            : std::max(Median(subject.ours) / Median(subject.baseline), figure);
    target = subject.target;
  }
  // A filter that matches nothing counts as a miss.
  bool allMet = !verdicts.empty();
  for (const auto& [name, verdict] : verdicts) {
    const auto [figure, target] = verdict;
    std::printf("%s %.3g %g %s\n", name.c_str(), figure, target, figure <= target ? "ok" : "MISS");
    allMet = allMet && figure <= target;
  }
  return allMet;
}

}  // namespace

Comparison::Comparison(const std::string& name, double target, int trials,
                       std::function<Trial()> prepare) {
  Cases().push_back({name, target, trials, std::move(prepare)});
}

}  // namespace VemraDX::bench

int main(int argc, char** argv) {
  using namespace VemraDX::bench;
  benchmark::Initialize(&argc, argv);
  for (Case& subject : Cases()) {
    // One iteration per repetition gives one sample per trial, the count at which RunTrial drops
    // the trial. The reference points into the list, which must not grow from here on.
    benchmark::RegisterBenchmark(subject.name.c_str(), RunTrial, std::ref(subject))
        ->Iterations(1)
        ->Repetitions(subject.trials)
        ->ComputeStatistics("worst", Worst)
        ->DisplayAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
  }
  // A filter may come as the first argument, or as --benchmark_filter, which Initialize took out.
  if (argc > 1) {
    benchmark::RunSpecifiedBenchmarks(argv[1]);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return PrintVerdicts() ? 0 : 1;
}
