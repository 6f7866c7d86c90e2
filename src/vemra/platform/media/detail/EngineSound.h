#pragma once

#include <cstdint>
#include <optional>

#include "vemra/platform/audio/IXAudio2SourceVoice.h"
#include "vemra/platform/media/IMFSourceReader.h"

namespace VemraDX::platform::detail {

/// The sound of a media engine on the default device: a voice, and the reading that feeds it. Gaps
/// in the stream are filled with silence, so that the frames heard keep time with the file.
///
/// Only the engine's thread reads and queues; the voice's own calls may come from any thread.
class EngineSound {
 public:
  /// `format` has 16 bits. Raises AUDCLNT_E_ENDPOINT_CREATE_FAILED without a device.
  explicit EngineSound(PcmFormat format);

  IXAudio2SourceVoice& Voice() { return voice; }
  const IXAudio2SourceVoice& Voice() const { return voice; }
  std::uint32_t Rate() const { return format.samplesPerSecond; }

  void SetLevel(double volume, bool muted);

  /// Forgets what is queued, once the reader has been moved to `position`. Leaves the voice
  /// stopped.
  void Restart(TimeSpan position);

  /// Reads until a few tenths of a second are queued, or the stream has ended.
  void TopUp(IMFSourceReader& reader);

  /// The stream has ended and everything has been heard; or the device has gone.
  bool IsDone() const { return voice.IsDeviceLost() || (ended && voice.BuffersQueued() == 0); }

 private:
  void QueueSilence(std::uint64_t frames);

  const PcmFormat format;
  IXAudio2SourceVoice voice;
  TimeSpan queuedUntil{};
  std::optional<AudioSample> waiting;  // Read, and queued once the gap before it is filled.
  std::uint64_t silenceDue = 0;        // Frames of that gap that have not been queued yet.
  bool ended = false;
};

}  // namespace VemraDX::platform::detail
