#pragma once

#include <memory>
#include <string>

#include "vemra/platform/audio/AudioErrors.h"
#include "vemra/platform/base/Async.h"

namespace VemraDX::platform {

/// What an activation hands out; ask it for the interface that was wanted.
class IAudioEndpoint {
 public:
  virtual ~IAudioEndpoint() = default;
};

/// Nothing sets a device's volume, so activating this only shows that the device can be opened.
class IAudioEndpointVolume : public IAudioEndpoint {};

/// The level of a capture device. It listens for as long as it lives, and keeps none of the sound.
class IAudioMeterInformation : public IAudioEndpoint {
 public:
  /// The largest amplitude of the last 20 ms or so, from 0 to 1. Any thread. Raises
  /// AUDCLNT_E_DEVICE_INVALIDATED once the device has gone.
  virtual float GetPeakValue() const = 0;
};

using IActivateAudioInterfaceAsyncOperation = IAsyncOperation<std::shared_ptr<IAudioEndpoint>>;

/// Stands for whichever capture device is the default when it is activated.
std::wstring GetDefaultAudioCaptureId();

/// Activates one of the two interfaces above on the thread pool. An unknown id raises
/// invalid-argument; without a device the operation fails with AUDCLNT_E_ENDPOINT_CREATE_FAILED.
template <class Interface>
std::shared_ptr<IActivateAudioInterfaceAsyncOperation> ActivateAudioInterfaceAsync(
    const std::wstring& deviceId);

}  // namespace VemraDX::platform
