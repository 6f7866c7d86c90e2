/*
 * Hands jobs from callers to one worker thread through a bounded deque. One mutex guards the
 * shared state, and one condition variable serves callers waiting for room, callers waiting for
 * idleness and the worker waiting for work, so each change wakes them all.
 */
#include "vemra/platform/media/detail/EncodingQueue.h"

namespace VemraDX::platform::detail {

EncodingQueue::EncodingQueue(std::size_t capacity)
    : capacity(capacity), worker(&EncodingQueue::Run, this) {}

EncodingQueue::~EncodingQueue() {
  {
    const std::lock_guard guard(mutex);
    isStopping = true;
    jobs.clear();
  }
  changed.notify_all();
  worker.join();
}

void EncodingQueue::Push(std::function<void()> job) {
  std::unique_lock guard(mutex);
  changed.wait(guard, [&] { return failure || jobs.size() < capacity; });
  if (failure) throw *failure;
  jobs.push_back(std::move(job));
  changed.notify_all();
}

void EncodingQueue::Drain() {
  std::unique_lock guard(mutex);
  // An empty deque is not enough: a job leaves it before it runs, and `isBusy` covers that time. A
  // failure empties the deque too, so this wait also ends then.
  changed.wait(guard, [&] { return jobs.empty() && !isBusy; });
  if (failure) throw *failure;
}

void EncodingQueue::ThrowIfFailed() const {
  const std::lock_guard guard(mutex);
  if (failure) throw *failure;
}

void EncodingQueue::Run() {
  std::unique_lock guard(mutex);
  for (;;) {
    changed.wait(guard, [&] { return isStopping || !jobs.empty(); });
    if (isStopping) return;
    const auto job = std::move(jobs.front());
    jobs.pop_front();
    isBusy = true;
    changed.notify_all();
    guard.unlock();
    std::optional<Exception> failed;
    try {
      job();
    } catch (...) {
      failed = CurrentException();
    }
    guard.lock();
    isBusy = false;
    if (failed) {
      failure = std::move(failed);
      jobs.clear();
    }
    changed.notify_all();
  }
}

}  // namespace VemraDX::platform::detail
