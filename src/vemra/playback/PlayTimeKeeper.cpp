#include "vemra/playback/PlayTimeKeeper.h"

#include "vemra/core/PlayTimer.h"
#include "vemra/core/SharedFunctions.h"
#include "vemra/platform/base/Clock.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX {
namespace {

// The run whose report this thread is making, if any: a Stop from inside it cannot wait for it.
thread_local const CancellationToken* runOfThisThread = nullptr;

}  // namespace

std::shared_ptr<PlayTimeKeeper> PlayTimeKeeper::CreateInstance(
    const std::shared_ptr<IPlayTimerCallback>& callback, double durationSeconds) {
  return std::make_shared<PlayTimeKeeper>(Key{}, callback, durationSeconds);
}

PlayTimeKeeper::PlayTimeKeeper(Key, const std::shared_ptr<IPlayTimerCallback>& callback,
                               double durationSeconds)
    : duration(ValidDurationSeconds(durationSeconds)), callback(callback) {}

void PlayTimeKeeper::Start() {
  std::unique_lock guard(lock);
  if (std::exchange(running, true)) return;
  const CancellationToken token = cancellation.emplace().Token();
  if (std::exchange(ended, false) && currentTime >= duration) {
    guard.unlock();
    SetTimeAndNotify(0);
    guard.lock();
    if (token.IsCanceled()) return;  // The receiver has stopped the clock again.
  }
  loopTask = RunAsync([self = Share(this), token] { self->RunTickLoop(token); }, token);
}

void PlayTimeKeeper::Stop() {
  std::unique_lock guard(lock);
  if (!std::exchange(running, false)) return;
  const CancellationSource stopped = *std::exchange(cancellation, std::nullopt);
  stopped.Cancel();
  const auto loop = std::exchange(loopTask, nullptr);
  guard.unlock();
  // The task also ends when it was cancelled before it began.
  const bool isOwnRun = runOfThisThread && *runOfThisThread == stopped.Token();
  if (loop && !isOwnRun) loop->Wait();
}

double PlayTimeKeeper::Duration() const {
  const std::lock_guard guard(lock);
  return duration;
}

// A length that is not a number would never be reached, and a position that is not one would be
// reported on every tick: the clock would run for good.
void PlayTimeKeeper::Duration(double seconds) {
  (void)ValidDurationSeconds(seconds);
  const std::lock_guard guard(lock);
  duration = seconds;
}

double PlayTimeKeeper::CurrentTime() const {
  const std::lock_guard guard(lock);
  return currentTime;
}

void PlayTimeKeeper::CurrentTime(double seconds) {
  (void)ValidSeconds(seconds);
  const std::lock_guard guard(lock);
  currentTime = seconds;
  ended = false;
}

// Whatever is raised here ends the task, whose outcome nobody reads.
void PlayTimeKeeper::RunTickLoop(const CancellationToken& token) {
  runOfThisThread = &token;
  const ScopeExit leave([] { runOfThisThread = nullptr; });
  const auto timer = PlayTimer::CreateInstance();
  timer->Reset(CurrentTime());
  // A stop is looked at before each report only: once the last report has begun, the end follows
  // it, or a clock stopped during that report would not rewind when it is started again.
  while (!token.IsCanceled()) {
    const double position = timer->Time();
    SetTimeAndNotify(position);
    if (position >= Duration()) return NotifyEnded();
    Delay(TickInterval, token);
  }
}

void PlayTimeKeeper::SetTimeAndNotify(double seconds) {
  {
    const std::lock_guard guard(lock);
    currentTime = seconds;
  }
  if (const auto receiver = callback.lock()) receiver->OnTimerTick(seconds);
}

void PlayTimeKeeper::NotifyEnded() {
  {
    const std::lock_guard guard(lock);
    ended = true;
  }
  if (const auto receiver = callback.lock()) receiver->OnTimerEnded();
}

}  // namespace VemraDX
