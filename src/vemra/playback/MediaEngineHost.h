#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/media/IMFMediaEngine.h"
#include "vemra/playback/IMediaEngineNotifyCallback.h"

namespace VemraDX {

/// The media engine of a video layer. It has no lock: its layer guards it.
struct MediaEngineHost {
  MediaEngineHost() = default;
  MediaEngineHost(const MediaEngineHost&) = delete;
  MediaEngineHost& operator=(const MediaEngineHost&) = delete;
  /// Lets go of an engine still held, without shutting it down first.
  ~MediaEngineHost() { Detach(); }

  /// Makes a new engine on `manager`, which may be null, that reports to `owner`; an engine held
  /// before is released. On failure the host is left empty.
  [[nodiscard]] HRESULT Create(std::shared_ptr<IMFDXGIDeviceManager> manager,
                               const std::shared_ptr<IMediaEngineNotifyCallback>& owner);

  /// Hands the engine over, for its caller to shut down. The host is empty afterwards.
  std::shared_ptr<IMFMediaEngine> Detach();

  /// E_NOT_VALID_STATE without an engine. The volume is clamped to [0, 1].
  [[nodiscard]] HRESULT SetVolume(double volume) const;
  [[nodiscard]] HRESULT SetMuted(bool muted) const;

  std::shared_ptr<IMFMediaEngine> mediaEngine;
  std::shared_ptr<IMFMediaEngineEx> mediaEngineEx;
  bool ready = false;
};

}  // namespace VemraDX
