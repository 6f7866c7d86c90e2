#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace VemraDX::platform::detail {

enum class AudioFlow { Render, Capture };

/// Called on the device's own thread, and must not throw.
class IAudioDeviceClient {
 public:
  virtual ~IAudioDeviceClient() = default;

  /// One period of interleaved samples: to fill when rendering, to read when capturing.
  virtual void Process(std::span<float> samples) = 0;
  /// The last call.
  virtual void OnDeviceLost() {}
};

/// A running stream to or from the default audio device. Any thread.
///
/// Closing a stream takes two periods, so destruction leaves that to the thread pool. The client is
/// kept until then, and a call that has begun may still be running.
class AudioDevice {
 public:
  /// Raises AUDCLNT_E_ENDPOINT_CREATE_FAILED.
  AudioDevice(AudioFlow flow, std::uint32_t samplesPerSecond, std::uint16_t channels,
              std::shared_ptr<IAudioDeviceClient> client);
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  ~AudioDevice();

  bool IsLost() const;

 private:
  class Stream;
  std::shared_ptr<Stream> stream;
};

/// Frees what opening devices left behind for the calling thread. A thread of our own that opens
/// devices calls it before it ends; pool threads need not.
void ForgetThreadAudioState();

}  // namespace VemraDX::platform::detail
