#include "vemra/platform/base/Cancellation.h"

#include "vemra/platform/base/Error.h"
#include "vemra/platform/base/Lifetime.h"
#include "vemra/platform/base/Locks.h"

namespace VemraDX::platform {

struct CancellationToken::State {
  void Cancel() {
    if (isCanceled.exchange(true)) return;
    wakeWaiters.Set();
    canceled.Raise();
  }

  std::atomic<bool> isCanceled{false};
  ManualResetEvent wakeWaiters;
  Event<> canceled;
  Subscription parentLink;
};

CancellationToken::CancellationToken() {
  static Immortal<std::shared_ptr<State>> process(std::make_shared<State>());
  state = *process;
}

CancellationToken::CancellationToken(std::shared_ptr<State> state) : state(std::move(state)) {}

bool CancellationToken::IsCanceled() const {
  return state->isCanceled;
}

void CancellationToken::ThrowIfCanceled() const {
  if (IsCanceled()) CancelCurrentTask();
}

Subscription CancellationToken::OnCanceled(const std::function<void()>& handler) const {
  Subscription subscription = state->canceled.Subscribe(handler);
  if (IsCanceled()) handler();
  return subscription;
}

bool CancellationToken::WaitFor(std::chrono::nanoseconds timeout) const {
  return state->wakeWaiters.WaitFor(timeout);
}

CancellationSource::CancellationSource(const CancellationToken& parent)
    : token(std::make_shared<CancellationToken::State>()) {
  token.state->parentLink =
      parent.OnCanceled(WeakHandler(std::weak_ptr(token.state), &CancellationToken::State::Cancel));
}

void CancellationSource::Cancel() const {
  token.state->Cancel();
}

void CancellationSource::CancelAll() {
  CancellationToken().state->Cancel();
}

void CancelCurrentTask() {
  throw Exception(E_CANCELED, "The operation was cancelled");
}

}  // namespace VemraDX::platform
