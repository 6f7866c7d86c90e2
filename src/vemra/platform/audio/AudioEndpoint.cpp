#include "vemra/platform/audio/AudioEndpoint.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "vemra/platform/audio/detail/AudioDevice.h"
#include "vemra/platform/base/Faults.h"

namespace VemraDX::platform {
namespace {

struct PeakListener final : detail::IAudioDeviceClient {
  void Process(std::span<float> samples) override {
    float largest = 0;
    for (const float sample : samples) largest = std::max(largest, std::abs(sample));
    peak = std::min(largest, 1.0F);
  }

  std::atomic<float> peak{0};
};

class Meter final : public IAudioMeterInformation {
 public:
  float GetPeakValue() const override {
    if (device.IsLost()) {
      throw Exception(AUDCLNT_E_DEVICE_INVALIDATED, "The audio capture device has gone");
    }
    return listener->peak;
  }

 private:
  const std::shared_ptr<PeakListener> listener = std::make_shared<PeakListener>();
  // Stereo, because mixing down would halve a sound that is on one side only.
  const detail::AudioDevice device{detail::AudioFlow::Capture, 48'000, 2, listener};
};

}  // namespace

std::wstring GetDefaultAudioCaptureId() {
  return L"default-capture";
}

template <class Interface>
std::shared_ptr<IActivateAudioInterfaceAsyncOperation> ActivateAudioInterfaceAsync(
    const std::wstring& deviceId) {
  if (deviceId != GetDefaultAudioCaptureId()) {
    throw Exception(E_INVALIDARG, "There is no such audio device");
  }
  return RunAsync([]() -> std::shared_ptr<IAudioEndpoint> {
    ThrowIfFaultInjected(Call::ActivateAudioInterface);
    auto meter = std::make_shared<Meter>();
    if constexpr (std::is_same_v<Interface, IAudioMeterInformation>) return meter;
    return std::make_shared<IAudioEndpointVolume>();
  });
}

template std::shared_ptr<IActivateAudioInterfaceAsyncOperation>
ActivateAudioInterfaceAsync<IAudioEndpointVolume>(const std::wstring&);
template std::shared_ptr<IActivateAudioInterfaceAsyncOperation>
ActivateAudioInterfaceAsync<IAudioMeterInformation>(const std::wstring&);

}  // namespace VemraDX::platform
