/*
 * Keeps one process-wide count of nanoseconds, which follows steady_clock plus a skew or stands
 * still at a frozen value, and lets threads sleep on it. All functions share a single counter
 * under one mutex. A change to the time goes through ChangeCounter, which wakes every sleeper so
 * that Delay tests its deadline again.
 */
#include "vemra/platform/base/Clock.h"

#include <condition_variable>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>

#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform {
namespace {

using std::chrono::nanoseconds;

struct Counter {
  static nanoseconds Steady() { return std::chrono::steady_clock::now().time_since_epoch(); }
  nanoseconds Now() const { return frozenAt ? *frozenAt : Steady() + skew; }

  std::mutex mutex;
  std::condition_variable changed;
  std::optional<nanoseconds> frozenAt;
  nanoseconds skew{0};  // Keeps the count from jumping when a manual clock ends.
  std::multiset<nanoseconds> deadlines;
};

Counter& TheCounter() {
  static Immortal<Counter> counter;
  return *counter;
}

template <class Change>
void ChangeCounter(Change change) {
  Counter& counter = TheCounter();
  const std::lock_guard guard(counter.mutex);
  change(counter);
  counter.changed.notify_all();
}

}  // namespace

std::int64_t QueryPerformanceCounter() {
  Counter& counter = TheCounter();
  const std::lock_guard guard(counter.mutex);
  return counter.Now().count();
}

void Delay(nanoseconds delay, const CancellationToken& token) {
  // The handler locks the counter's mutex, so this comes before the lock below. Its empty change
  // still takes the mutex, so the wake cannot fall between a sleeper's test and its wait.
  const Subscription onCanceled = token.OnCanceled([] { ChangeCounter([](Counter&) {}); });
  Counter& counter = TheCounter();
  std::unique_lock guard(counter.mutex);
  // Equal deadlines each keep an entry, and the iterator stays valid while other threads insert
  // and erase.
  const auto deadline = counter.deadlines.insert(counter.Now() + delay);
  while (!token.IsCanceled() && counter.Now() < *deadline) {
    // Frozen time never reaches the deadline by waiting, so only a notification can help.
    if (counter.frozenAt) {
      counter.changed.wait(guard);
    } else {
      counter.changed.wait_for(guard, *deadline - counter.Now());
    }
  }
  counter.deadlines.erase(deadline);
  token.ThrowIfCanceled();
}

namespace testing {

ManualClock::ManualClock() {
  ChangeCounter([](Counter& counter) { counter.frozenAt = counter.Now(); });
}

ManualClock::~ManualClock() {
  ChangeCounter([](Counter& counter) {
    // Now() still gives the frozen value here, so the reset must come second. Frozen at 500 with
    // Steady() at 800, the skew is -300 and the count goes on from 500.
    counter.skew = counter.Now() - Counter::Steady();
    counter.frozenAt.reset();
  });
}

void ManualClock::Advance(nanoseconds time) {
  ChangeCounter([time](Counter& counter) { counter.frozenAt = counter.Now() + time; });
}

std::size_t ManualClock::Sleepers() const {
  Counter& counter = TheCounter();
  const std::lock_guard guard(counter.mutex);
  // upper_bound leaves out deadlines equal to now: they are due, even if their threads have not
  // yet woken to erase them.
  return std::distance(counter.deadlines.upper_bound(counter.Now()), counter.deadlines.end());
}

}  // namespace testing
}  // namespace VemraDX::platform
