#pragma once

#include <memory>

#include "vemra/playback/AudioInterfaceActivator.h"

namespace VemraDX {

/// Tells how loud the default capture device is. Any thread.
class AudioMeter final : public Object {
 public:
  static constexpr std::wstring_view RuntimeClassName = L"VemraDX.AudioMeter";

  static std::shared_ptr<AudioMeter> CreateInstance() {
    return std::make_shared<AudioMeter>(Key{});
  }
  explicit AudioMeter(Key) {}

  /// Connects to the device, until the meter is released. The action fails when there is none.
  std::shared_ptr<IAsyncAction> StartAsync();

  /// From 0 to 1, and 0 until a start has completed. Raises once the device has gone: start again.
  float PeakValue() const;

 private:
  AudioInterfaceActivator<IAudioEndpointVolume> volumeActivator;
  AudioInterfaceActivator<IAudioMeterInformation> meterActivator;
};

}  // namespace VemraDX
