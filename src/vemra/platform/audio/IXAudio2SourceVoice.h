#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "vemra/platform/audio/AudioErrors.h"
#include "vemra/platform/media/WaveFormat.h"

namespace VemraDX::platform {

namespace detail {
class AudioDevice;
}

/// Plays a queue of PCM buffers on the default audio device. It is made stopped, and is silent
/// while its queue is empty. Any thread may use it, and nothing but construction blocks.
class IXAudio2SourceVoice {
 public:
  /// Raises AUDCLNT_E_UNSUPPORTED_FORMAT, or AUDCLNT_E_ENDPOINT_CREATE_FAILED when there is no
  /// device; that failure is cheap enough to try again on every frame.
  ///
  /// When the device goes away, `onCriticalError` is called once on the device's thread, perhaps
  /// just after the voice was destroyed. Such a voice never plays again: make a new one.
  explicit IXAudio2SourceVoice(const WAVEFORMATEX& format,
                               std::function<void(HRESULT)> onCriticalError = {});
  /// The sound stops at once, and no buffer is read afterwards.
  ~IXAudio2SourceVoice();

  void Start();
  /// Pauses, and keeps the queue.
  void Stop();

  /// Queues whole frames, at least one; anything else raises invalid-argument. The bytes are
  /// borrowed for as long as the buffer counts as queued.
  void SubmitSourceBuffer(std::span<const std::uint8_t> pcm);
  /// The same, but the voice takes the bytes over.
  void SubmitSourceBuffer(std::vector<std::uint8_t>&& pcm);

  /// Empties the queue, and counts FramesPlayed from 0 again.
  void FlushSourceBuffers();

  /// A factor on the amplitude, 1 at first. It also applies to what is queued.
  void SetVolume(float volume);

  /// Those that the device has not taken completely.
  std::size_t BuffersQueued() const;

  /// How many of the queued frames have been heard. It advances smoothly in real time, and stands
  /// still, within one device period, when the voice is stopped, runs dry or loses its device.
  std::uint64_t FramesPlayed() const;

  bool IsDeviceLost() const;

 private:
  class Queue;

  const std::shared_ptr<Queue> queue;
  const std::unique_ptr<detail::AudioDevice> device;
};

}  // namespace VemraDX::platform
