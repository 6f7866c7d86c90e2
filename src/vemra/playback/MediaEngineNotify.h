#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/media/IMFMediaEngine.h"
#include "vemra/playback/IMediaEngineNotifyCallback.h"

namespace VemraDX {

/// A media engine's callback. It answers the stable-state question itself, and passes every other
/// event on to its owner for as long as the owner lives, without keeping it alive.
class MediaEngineNotify final : public IMFMediaEngineNotify {
 public:
  explicit MediaEngineNotify(std::weak_ptr<IMediaEngineNotifyCallback> owner)
      : owner(std::move(owner)) {}

  /// Always S_OK: what the owner raises goes no further.
  [[nodiscard]] HRESULT EventNotify(std::uint32_t event, std::uintptr_t param1,
                                    std::uint32_t param2) override;

 private:
  const std::weak_ptr<IMediaEngineNotifyCallback> owner;
};

}  // namespace VemraDX
