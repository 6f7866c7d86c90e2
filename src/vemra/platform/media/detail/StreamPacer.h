#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "vemra/platform/base/Types.h"

namespace VemraDX::platform::detail {

/// Keeps streams that are written from different threads close together in time, so that their
/// samples reach the file interleaved and nothing piles up. Any thread.
class StreamPacer {
 public:
  explicit StreamPacer(std::size_t streams);

  /// Waits while a sample at `time` would be more than the lead ahead of another stream that is
  /// still being written. A stream that has had nothing for a moment holds no one back.
  void WaitForTurn(std::size_t stream, TimeSpan time);
  /// The stream has been given everything up to `end`.
  void Advance(std::size_t stream, TimeSpan end);
  /// From now on no one waits.
  void Release();

 private:
  using Clock = std::chrono::steady_clock;
  struct Progress {
    TimeSpan end{};
    Clock::time_point lastActive;
  };

  std::mutex mutex;
  std::condition_variable advanced;
  std::vector<Progress> streams;
  bool isReleased = false;
};

}  // namespace VemraDX::platform::detail
