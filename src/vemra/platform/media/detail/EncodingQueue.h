#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform::detail {

/// Runs jobs in order on a thread of its own, with at most `capacity` of them waiting.
///
/// After a job has failed the others are dropped, and Push, Drain and ThrowIfFailed raise that
/// failure. Destroying the queue drops what waits, lets the running job end and joins the thread.
class EncodingQueue {
 public:
  explicit EncodingQueue(std::size_t capacity);
  EncodingQueue(const EncodingQueue&) = delete;
  EncodingQueue& operator=(const EncodingQueue&) = delete;
  ~EncodingQueue();

  /// Waits while the queue is full.
  void Push(std::function<void()> job);
  /// Waits until every job has run.
  void Drain();
  void ThrowIfFailed() const;

 private:
  void Run();

  const std::size_t capacity;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> jobs;
  bool isBusy = false;
  bool isStopping = false;
  std::optional<Exception> failure;
  std::thread worker;
};

}  // namespace VemraDX::platform::detail
