#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace VemraDX::bench {

/// Both sides of one trial, in the same unit. A figure that stands by itself leaves the baseline 1.
struct Sample {
  double ours = 0;
  double baseline = 1;
};

using Trial = std::function<Sample()>;

/// Declares a comparison, as a static object. `prepare` runs once and returns the trial, which is
/// repeated; the figure is the median of ours over the median of the baseline, and must not exceed
/// `target`. Cases named "name/one" and "name/other" share one line, which shows the worse.
struct Comparison {
  Comparison(const std::string& name, double target, int trials, std::function<Trial()> prepare);
};

/// The wall-clock time of `work`, in seconds.
template <class Work>
double Seconds(Work&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace VemraDX::bench
