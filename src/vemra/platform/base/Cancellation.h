#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "vemra/platform/base/Event.h"

namespace VemraDX::platform {

/// Tells work that it should stop. Copies share their state, and any thread may use them.
/// Every token is also cancelled when the process exits.
class CancellationToken {
 public:
  /// The token that only the end of the process cancels.
  CancellationToken();

  bool IsCanceled() const;

  /// Raises E_CANCELED once cancelled, which ends the current task as cancelled.
  void ThrowIfCanceled() const;

  /// Calls `handler` on cancellation, at once if that has happened. It may be called twice, or
  /// just after unsubscribing, so it must own what it touches.
  Subscription OnCanceled(const std::function<void()>& handler) const;

  /// Waits in real time. Returns true, early, when cancelled.
  bool WaitFor(std::chrono::nanoseconds timeout) const;

  bool operator==(const CancellationToken&) const = default;

 private:
  friend class CancellationSource;
  struct State;
  explicit CancellationToken(std::shared_ptr<State> state);

  std::shared_ptr<State> state;
};

class CancellationSource {
 public:
  /// A source that is also cancelled along with `parent`.
  explicit CancellationSource(const CancellationToken& parent = {});

  const CancellationToken& Token() const { return token; }
  void Cancel() const;

  /// Cancels every token, present and future. The thread pool calls it at exit.
  static void CancelAll();

 private:
  CancellationToken token;
};

/// Ends the current task as cancelled by raising E_CANCELED.
[[noreturn]] void CancelCurrentTask();

}  // namespace VemraDX::platform
