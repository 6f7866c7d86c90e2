#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace VemraDX::platform {

/// The component's lock; use it with std::lock_guard or std::unique_lock.
///
/// It is granted first come, first served: a render loop lets go and asks again at once, and would
/// starve the UI thread on a std::mutex. Taking it again on the owning thread raises
/// E_POSSIBLE_DEADLOCK.
class CriticalSection {
 public:
  CriticalSection() = default;
  ~CriticalSection();

  void lock();
  void unlock();

  /// Whether the calling thread is inside any critical section.
  static bool AnyHeldByThisThread();

 private:
  std::mutex mutex;
  std::condition_variable turnChanged;
  std::uint32_t nextTicket = 0;
  std::uint32_t nowServing = 0;
  std::thread::id owner;
};

/// A flag that threads can wait for. It stays set until it is reset.
class ManualResetEvent {
 public:
  void Set();
  void Reset();
  void Wait() const;
  /// False when the time ran out first.
  [[nodiscard]] bool WaitFor(std::chrono::nanoseconds timeout) const;

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool isSet = false;
};

}  // namespace VemraDX::platform
