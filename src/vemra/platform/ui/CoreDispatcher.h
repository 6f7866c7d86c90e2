#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "vemra/platform/base/Event.h"

namespace VemraDX::platform {

enum class CoreDispatcherPriority { Normal, High };

/// The queue of tasks for one UI thread. Any thread may post. The owning thread runs the tasks by
/// calling ProcessEvents or RunUntil; a task's exception comes out of that call, and the tasks
/// behind it stay queued.
class CoreDispatcher {
 public:
  /// The calling thread's dispatcher, made on first use and closed when the thread ends.
  static std::shared_ptr<CoreDispatcher> GetForCurrentThread();

  bool HasThreadAccess() const { return owner == std::this_thread::get_id(); }
  /// Raises RPC_E_WRONG_THREAD on any thread but the owner.
  void VerifyAccess() const;

  /// Queues a task, which never runs inline. Raises RO_E_CLOSED once the thread has ended.
  void RunAsync(CoreDispatcherPriority priority, std::function<void()> task);

  /// Raised on the posting thread after each post, to wake a host's own event loop.
  Event<>& Posted() { return posted; }

  /// Runs as many tasks as are queued now, high priority first.
  void ProcessEvents();

  /// Runs tasks until `done` holds, which is also checked every millisecond.
  /// False when the time ran out first.
  [[nodiscard]] bool RunUntil(const std::function<bool()>& done, std::chrono::nanoseconds timeout);

 private:
  using Queue = std::deque<std::function<void()>>;

  std::function<void()> TakeNext();
  void Close();

  const std::thread::id owner = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable taskAdded;
  Queue high;
  Queue normal;
  bool closed = false;
  Event<> posted;
};

}  // namespace VemraDX::platform
