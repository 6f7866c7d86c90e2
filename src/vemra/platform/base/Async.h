#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "vemra/platform/base/Cancellation.h"
#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Locks.h"
#include "vemra/platform/base/ThreadPool.h"

namespace VemraDX::platform {

enum class AsyncStatus { Started, Completed, Canceled, Error };

/// What every asynchronous operation offers, on any thread. An operation ends once, and stays
/// Started until its work has really stopped, also after Cancel.
class IAsyncInfo {
 public:
  explicit IAsyncInfo(const CancellationToken& parent = {}) : cancellation(parent) {}
  virtual ~IAsyncInfo() = default;

  AsyncStatus Status() const;
  /// The failure's code, or S_OK when there is none.
  HRESULT ErrorCode() const;

  /// Asks the work to stop. Work that has not begun never runs; other work may still complete.
  void Cancel() const { cancellation.Cancel(); }
  const CancellationToken& Token() const { return cancellation.Token(); }

  /// Calls `handler` on the thread that ends the operation, or at once when it has ended.
  void Completed(std::function<void()> handler);

  /// Waits for the end, whichever it is.
  void Wait() const { ended.Wait(); }
  [[nodiscard]] bool WaitFor(std::chrono::nanoseconds timeout) const {
    return ended.WaitFor(timeout);
  }

  /// Raises the failure of an operation that has failed or was cancelled.
  void ThrowIfUnsuccessful() const;

  /// For the maker of the operation: ends it with a failure. E_CANCELED ends it as cancelled.
  void Fail(const Exception& reason);

 protected:
  /// Ends the operation, unless it has ended; `store` runs under the lock and sets the outcome.
  void End(const std::function<void()>& store);
  /// Waits for the end. When `token` is cancelled first, cancels the operation and raises.
  void WaitOrAbandon(const CancellationToken& token);

 private:
  CancellationSource cancellation;
  mutable std::mutex mutex;
  bool hasEnded = false;
  std::optional<Exception> failure;
  std::vector<std::function<void()>> handlers;
  ManualResetEvent ended;
};

/// An operation that gives a T. RunAsync makes one that runs on the thread pool; a host with its
/// own means makes one with make_shared and ends it with Complete or Fail.
template <class T>
class IAsyncOperation : public IAsyncInfo {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  using IAsyncInfo::IAsyncInfo;

  /// Waits for the end and gives the result, or raises the failure.
  T Get() const {
    Wait();
    ThrowIfUnsuccessful();
    if constexpr (!std::is_void_v<T>) return *result;
  }

  /// The same, but gives up with E_CANCELED as soon as `token` is cancelled.
  T Get(const CancellationToken& token) {
    WaitOrAbandon(token);
    return Get();
  }

  void Complete(Value value = {}) {
    End([&] { result = std::move(value); });
  }

 private:
  std::optional<Value> result;
};

template <class P>
using ProgressReporter = std::function<void(const P&)>;

template <class T, class P>
class IAsyncOperationWithProgress : public IAsyncOperation<T> {
 public:
  using IAsyncOperation<T>::IAsyncOperation;

  /// Sets the handler for the reports from now on. It runs on the threads that report.
  void Progress(ProgressReporter<P> handler) {
    const std::lock_guard guard(progressMutex);
    progressHandler = std::make_shared<ProgressReporter<P>>(std::move(handler));
  }

  /// For the maker of the operation.
  void Report(const P& progress) const {
    std::unique_lock guard(progressMutex);
    const auto handler = progressHandler;
    guard.unlock();
    if (handler && *handler) (*handler)(progress);
  }

 private:
  mutable std::mutex progressMutex;
  std::shared_ptr<ProgressReporter<P>> progressHandler;
};

using IAsyncAction = IAsyncOperation<void>;
template <class P>
using IAsyncActionWithProgress = IAsyncOperationWithProgress<void, P>;

namespace detail {

template <class T, class Body>
void Start(std::shared_ptr<IAsyncOperation<T>> operation, Body body) {
  RunOnThreadPool([operation, held = std::make_shared<Body>(std::move(body))]() mutable {
    // What the body holds is released before the operation ends, for whoever waits on that.
    const auto run = [&, token = operation->Token()] {
      const auto owned = std::move(held);
      token.ThrowIfCanceled();
      return (*owned)(token);
    };
    std::optional<typename IAsyncOperation<T>::Value> value;
    try {
      if constexpr (std::is_void_v<T>) {
        run();
        value.emplace();
      } else {
        value = run();
      }
    } catch (...) {
      operation->Fail(CurrentException());
      return;
    }
    operation->Complete(std::move(*value));
  });
}

}  // namespace detail

/// Runs `body()` or `body(token)` on the thread pool, where it may block. The operation is
/// cancelled by its own Cancel and along with `parent`.
template <class Body>
auto RunAsync(Body body, const CancellationToken& parent = {}) {
  if constexpr (std::is_invocable_v<Body&>) {
    return RunAsync([body = std::move(body)](const CancellationToken&) mutable { return body(); },
                    parent);
  } else {
    using T = std::invoke_result_t<Body&, const CancellationToken&>;
    auto operation = std::make_shared<IAsyncOperation<T>>(parent);
    detail::Start<T>(operation, std::move(body));
    return operation;
  }
}

/// Runs `body(reporter, token)` on the thread pool.
template <class P, class Body>
auto RunAsyncWithProgress(Body body) {
  using T = std::invoke_result_t<Body&, const ProgressReporter<P>&, const CancellationToken&>;
  auto operation = std::make_shared<IAsyncOperationWithProgress<T, P>>();
  ProgressReporter<P> reporter =
      WeakHandler(std::weak_ptr(operation), &IAsyncOperationWithProgress<T, P>::Report);
  detail::Start<T>(operation,
                   [body = std::move(body), reporter](const CancellationToken& token) mutable {
                     return body(reporter, token);
                   });
  return operation;
}

/// Waits until all have completed, or raises as soon as one has failed or was cancelled.
/// The others may then still be running.
void WhenAll(const std::vector<std::shared_ptr<IAsyncInfo>>& operations);

}  // namespace VemraDX::platform
