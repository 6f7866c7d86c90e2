/*
 * Lets any thread post tasks that the owning thread runs. RunAsync fills two queues under the
 * mutex, and TakeNext empties them, high before normal. Tasks run with the mutex free, so they can
 * post more.
 */
#include "vemra/platform/ui/CoreDispatcher.h"

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {

std::shared_ptr<CoreDispatcher> CoreDispatcher::GetForCurrentThread() {
  struct Slot {
    // Others may still hold the dispatcher when its thread ends, so it is closed here and not left
    // to its destructor.
    ~Slot() { dispatcher->Close(); }
    std::shared_ptr<CoreDispatcher> dispatcher = std::make_shared<CoreDispatcher>();
  };
  thread_local Slot slot;
  return slot.dispatcher;
}

void CoreDispatcher::VerifyAccess() const {
  if (HasThreadAccess()) return;
  throw Exception(RPC_E_WRONG_THREAD, "The object belongs to the thread that made it");
}

void CoreDispatcher::RunAsync(CoreDispatcherPriority priority, std::function<void()> task) {
  {
    const std::lock_guard guard(mutex);
    if (closed) throw Exception(RO_E_CLOSED, "The UI thread has ended");
    (priority == CoreDispatcherPriority::High ? high : normal).push_back(std::move(task));
    taskAdded.notify_one();
  }
  posted.Raise();
}

void CoreDispatcher::ProcessEvents() {
  VerifyAccess();
  std::unique_lock guard(mutex);
  // Counted once, so a task that posts itself again cannot keep this call from returning. A high
  // task posted meanwhile can take a normal one's turn.
  const std::size_t count = high.size() + normal.size();
  guard.unlock();
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto task = TakeNext()) task();
  }
}

bool CoreDispatcher::RunUntil(const std::function<bool()>& done, std::chrono::nanoseconds timeout) {
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    ProcessEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() - start >= timeout) return false;
    std::unique_lock guard(mutex);
    // The queues are checked under the lock that RunAsync notifies under, so no post slips in
    // unseen before the wait.
    if (high.empty() && normal.empty()) taskAdded.wait_for(guard, std::chrono::milliseconds(1));
  }
}

std::function<void()> CoreDispatcher::TakeNext() {
  const std::lock_guard guard(mutex);
  Queue& queue = high.empty() ? normal : high;
  if (queue.empty()) return {};
  auto task = std::exchange(queue.front(), {});
  queue.pop_front();
  return task;
}

// Queued tasks hold objects that hold this dispatcher, so they have to be dropped by hand.
void CoreDispatcher::Close() {
  {
    const std::lock_guard guard(mutex);
    closed = true;
  }
  while (TakeNext()) {
  }
}

}  // namespace VemraDX::platform
