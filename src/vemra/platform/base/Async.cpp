#include "vemra/platform/base/Async.h"

#include <algorithm>

namespace VemraDX::platform {

AsyncStatus IAsyncInfo::Status() const {
  const std::lock_guard guard(mutex);
  if (!hasEnded) return AsyncStatus::Started;
  if (!failure) return AsyncStatus::Completed;
  return failure->HResult() == E_CANCELED ? AsyncStatus::Canceled : AsyncStatus::Error;
}

HRESULT IAsyncInfo::ErrorCode() const {
  const std::lock_guard guard(mutex);
  return failure ? failure->HResult() : S_OK;
}

void IAsyncInfo::Completed(std::function<void()> handler) {
  std::unique_lock guard(mutex);
  if (!hasEnded) {
    handlers.push_back(std::move(handler));
    return;
  }
  guard.unlock();
  handler();
}

void IAsyncInfo::ThrowIfUnsuccessful() const {
  const std::lock_guard guard(mutex);
  if (failure) throw Exception(*failure);
}

void IAsyncInfo::Fail(const Exception& reason) {
  End([&] { failure = reason; });
}

void IAsyncInfo::End(const std::function<void()>& store) {
  std::unique_lock guard(mutex);
  if (hasEnded) return;
  store();
  hasEnded = true;
  const auto waiting = std::exchange(handlers, {});
  ended.Set();
  guard.unlock();
  // The outcome is settled, so a handler's own failure has nobody to go to.
  for (const auto& handler : waiting) IgnoreFailure(handler);
}

void IAsyncInfo::WaitOrAbandon(const CancellationToken& token) {
  const auto wake = std::make_shared<ManualResetEvent>();
  const Subscription onCanceled = token.OnCanceled([wake] { wake->Set(); });
  Completed([wake] { wake->Set(); });
  wake->Wait();
  if (Status() != AsyncStatus::Started) return;
  Cancel();
  CancelCurrentTask();
}

void WhenAll(const std::vector<std::shared_ptr<IAsyncInfo>>& operations) {
  const auto oneEnded = std::make_shared<ManualResetEvent>();
  for (const auto& operation : operations) operation->Completed([oneEnded] { oneEnded->Set(); });
  while (true) {
    oneEnded->Reset();
    const bool allEnded = std::ranges::none_of(
        operations, [](const auto& each) { return each->Status() == AsyncStatus::Started; });
    for (const auto& operation : operations) operation->ThrowIfUnsuccessful();
    if (allEnded) return;
    oneEnded->Wait();
  }
}

}  // namespace VemraDX::platform
