#pragma once

#include <chrono>
#include <cstdint>

#include "vemra/platform/base/Cancellation.h"

namespace VemraDX::platform {

/// A steady count of nanoseconds. Tests can stop it and step it (testing::ManualClock).
std::int64_t QueryPerformanceCounter();

constexpr std::int64_t QueryPerformanceFrequency() {
  return 1'000'000'000;
}

/// A one-shot timer on the performance counter: blocks until `delay` has passed, and raises
/// E_CANCELED as soon as `token` is cancelled.
void Delay(std::chrono::nanoseconds delay, const CancellationToken& token);

namespace testing {

/// While one exists, the performance counter moves only through Advance.
class ManualClock {
 public:
  ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  ~ManualClock();

  void Advance(std::chrono::nanoseconds time);

  /// How many threads are inside Delay and not yet due.
  std::size_t Sleepers() const;
};

}  // namespace testing
}  // namespace VemraDX::platform
