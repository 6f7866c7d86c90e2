#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/audio/IXAudio2SourceVoice.h"

namespace VemraDX {

class IAudioEngineNotifyCallback {
 public:
  virtual ~IAudioEngineNotifyCallback() = default;

  /// The device has gone. Called on the device's thread.
  virtual void OnEngineCriticalError(HRESULT error) = 0;
};

/// An audio renderer's way to the device. It is used under the renderer's lock.
class AudioEngine {
 public:
  explicit AudioEngine(std::weak_ptr<IAudioEngineNotifyCallback> owner) : owner(std::move(owner)) {}

  /// Makes a new, stopped voice in place of the old one. After a failure there is none.
  [[nodiscard]] HRESULT Initialize(const WAVEFORMATEX& format);

  /// Silences the voice and gives the device up.
  void DestroyVoices() { sourceVoice.reset(); }

  /// Null unless initialized.
  IXAudio2SourceVoice* SourceVoice() const { return sourceVoice.get(); }

 private:
  std::unique_ptr<IXAudio2SourceVoice> sourceVoice;
  const std::weak_ptr<IAudioEngineNotifyCallback> owner;
};

}  // namespace VemraDX
