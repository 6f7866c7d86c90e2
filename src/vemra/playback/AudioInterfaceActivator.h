#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "vemra/core/Platform.h"
#include "vemra/platform/audio/AudioEndpoint.h"

namespace VemraDX {

/// Activates one interface of an audio device, and keeps the latest that it got. Any thread.
template <class Interface>
class AudioInterfaceActivator {
 public:
  /// Begins an activation; pass it to ActivateCompleted. Each has its own outcome, so several may
  /// be under way at once.
  std::shared_ptr<IActivateAudioInterfaceAsyncOperation> ActivateAsync(
      const std::wstring& deviceId) const {
    return ActivateAudioInterfaceAsync<Interface>(deviceId);
  }

  /// Waits for an activation and keeps its interface. Raises its failure, and the previous
  /// interface then stays.
  void ActivateCompleted(const IActivateAudioInterfaceAsyncOperation& activation) {
    auto activated =
        Query<Interface>(activation.Get(), "The audio device lacks the interface asked for");
    const std::lock_guard guard(lock);
    audioInterface = std::move(activated);
  }

  /// Null until an activation has succeeded.
  std::shared_ptr<Interface> AudioInterface() const {
    const std::lock_guard guard(lock);
    return audioInterface;
  }

 private:
  mutable CriticalSection lock;
  std::shared_ptr<Interface> audioInterface;
};

}  // namespace VemraDX
