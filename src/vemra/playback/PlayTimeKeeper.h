#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "vemra/core/Platform.h"
#include "vemra/platform/base/Async.h"

namespace VemraDX {

/// Receives a clock's reports, on a pool thread. Stop waits for a report that is under way, so a
/// report must not wait for the thread that stops the clock. Raising ends the reports quietly.
class IPlayTimerCallback {
 public:
  virtual ~IPlayTimerCallback() = default;

  virtual void OnTimerTick(double seconds) = 0;
  virtual void OnTimerEnded() = 0;
};

/// A play clock: it reports the position at once and then ten times a second, up to its duration.
/// Any thread. It holds its receiver weakly, and keeps itself alive while it ticks.
class PlayTimeKeeper final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.PlayTimeKeeper";
  static constexpr std::chrono::milliseconds TickInterval{100};

  static std::shared_ptr<PlayTimeKeeper> CreateInstance(
      const std::shared_ptr<IPlayTimerCallback>& callback, double durationSeconds);
  PlayTimeKeeper(Key, const std::shared_ptr<IPlayTimerCallback>& callback, double durationSeconds);

  /// Counts on from CurrentTime. A second Start does nothing until Stop, even after the end. A
  /// clock that was stopped at its end rewinds, and reports 0 on the calling thread.
  void Start();
  /// No report begins after it has returned. The receiver may call it too; from inside a report at
  /// or past the duration it still gets the end, which always follows that report.
  void Stop();

  /// Raises invalid-argument, here and at construction, for a length that is negative, not finite
  /// or too large for 100 ns units; the clock keeps the one it had.
  double Duration() const;
  void Duration(double seconds);

  /// The position last reported. Set it while stopped: a ticking clock overwrites it. Raises
  /// invalid-argument, changing nothing, for a time that is not finite or too large.
  double CurrentTime() const;
  void CurrentTime(double seconds);

 private:
  void RunTickLoop(const CancellationToken& token);
  void SetTimeAndNotify(double seconds);
  void NotifyEnded();

  mutable CriticalSection lock;
  std::shared_ptr<IAsyncAction> loopTask;
  std::optional<CancellationSource> cancellation;
  bool running = false;
  double duration;
  double currentTime = 0;
  const std::weak_ptr<IPlayTimerCallback> callback;
  bool ended = false;
};

}  // namespace VemraDX
