#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vemra/core/PlayTimer.h"

namespace demo {

/// A script of cues on a clock of seconds, which starts with the first Advance.
///
/// Add the cues first, then call Advance often until it answers true. Cues run in the order of
/// their start times, and in the order in which they were added when these are equal.
class Timeline {
 public:
  using Action = std::function<void()>;
  using Step = std::function<void(double fraction)>;

  /// Plays `speed` seconds of the script per second.
  explicit Timeline(double speed = 1) : speed(speed) {}

  /// Runs once at `seconds`.
  void At(double seconds, Action action);
  /// Runs at each Advance from `start` on for `length` seconds, with the fraction of that time
  /// which has passed, and last with 1.
  void During(double start, double length, Step step);
  /// Holds the clock at `seconds` until `ready` holds. After `limit` of real time, Advance raises
  /// `failure` instead.
  void WaitAt(double seconds, std::function<bool()> ready, std::string failure,
              std::chrono::seconds limit);

  /// Where the last cue ends.
  double Length() const;

  /// Plays what is due. True once all has been played.
  bool Advance();

 private:
  struct Cue {
    double start = 0;
    double length = 0;
    Step step;
    std::function<bool()> ready;
    std::string failure;
    std::chrono::seconds limit{};
    bool done = false;
  };

  /// False while the cue holds the clock.
  bool Play(Cue& cue, double now);

  const double speed;
  std::vector<Cue> cues;
  std::shared_ptr<VemraDX::PlayTimer> clock;
  std::chrono::steady_clock::time_point holdStart;
  bool holding = false;
};

}  // namespace demo
