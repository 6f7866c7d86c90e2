#include "vemra/platform/base/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "vemra/platform/base/Cancellation.h"
#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Lifetime.h"

namespace VemraDX::platform {
namespace {

constexpr std::chrono::seconds IdleTimeout{5};
constexpr std::chrono::seconds ExitGrace{2};

// Its threads are detached: a job may drop the last reference to anything, so nobody joins them.
class Pool {
 public:
  explicit Pool(std::size_t maxThreads) : maxThreads(maxThreads) {}

  void Submit(std::function<void()> job) {
    const std::lock_guard guard(mutex);
    if (threads <= running + jobs.size() && threads < maxThreads) {
      std::thread([this] { Work(); }).detach();
      ++threads;
    }
    jobs.push_back(std::move(job));
    jobAdded.notify_one();
  }

  void WaitUntilIdle(std::chrono::nanoseconds timeout) {
    std::unique_lock guard(mutex);
    jobEnded.wait_for(guard, timeout, [this] { return running == 0 && jobs.empty(); });
  }

 private:
  void Work() {
    std::unique_lock guard(mutex);
    while (jobAdded.wait_for(guard, IdleTimeout, [this] { return !jobs.empty(); })) {
      std::function<void()> job = std::exchange(jobs.front(), {});
      jobs.pop_front();
      ++running;
      guard.unlock();
      std::exchange(job, {})();
      guard.lock();
      --running;
      jobEnded.notify_all();
    }
    --threads;
  }

  const std::size_t maxThreads;
  std::mutex mutex;
  std::condition_variable jobAdded;
  std::condition_variable jobEnded;
  std::deque<std::function<void()>> jobs;
  std::size_t threads = 0;
  std::size_t running = 0;
};

Pool& TaskPool() {
  static Immortal<Pool> pool(std::numeric_limits<std::size_t>::max());
  [[maybe_unused]] static const int exitHook = std::atexit([] {
    CancellationSource::CancelAll();
    pool->WaitUntilIdle(ExitGrace);
  });
  return *pool;
}

// One ParallelFor. A worker that arrives late finds no index left and never touches `body`.
class Batch {
 public:
  Batch(std::size_t count, const std::function<void(std::size_t)>& body)
      : count(count), body(body), unfinished(count) {}

  void Work() {
    for (std::size_t index = next++; index < count; index = next++) {
      std::optional<Exception> result;
      try {
        body(index);
      } catch (...) {
        result = CurrentException();
      }
      const std::lock_guard guard(mutex);
      if (!failure) failure = std::move(result);
      if (--unfinished == 0) finished.notify_all();
    }
  }

  void Finish() {
    std::unique_lock guard(mutex);
    finished.wait(guard, [this] { return unfinished == 0; });
    if (failure) throw Exception(*failure);
  }

 private:
  const std::size_t count;
  const std::function<void(std::size_t)>& body;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t unfinished;
  std::optional<Exception> failure;
};

// The processors that this process may run on, which a host or a container may limit to fewer
// than the machine has: more threads than that only take turns, and wait for each other.
std::size_t UsableProcessors() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0) {
    return static_cast<std::size_t>(CPU_COUNT(&allowed));
  }
#endif
  return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

void RunOnThreadPool(std::function<void()> job) {
  TaskPool().Submit(std::move(job));
}

std::size_t ProcessorCount() {
  static const std::size_t count = UsableProcessors();
  return count;
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  static Immortal<Pool> workers(ProcessorCount() - 1);
  const auto batch = std::make_shared<Batch>(count, body);
  try {
    for (std::size_t i = 1; i < std::min(count, ProcessorCount()); ++i) {
      workers->Submit([batch] { batch->Work(); });
    }
  } catch (const std::exception&) {
    // No more threads can be had; the caller does their share.
  }
  batch->Work();
  batch->Finish();
}

}  // namespace VemraDX::platform
