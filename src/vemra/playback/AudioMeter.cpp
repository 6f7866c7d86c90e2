/*
 * Activates two interfaces of the default capture device one after the other, and reads peaks
 * through the second.
 */
#include "vemra/playback/AudioMeter.h"

namespace VemraDX {

std::shared_ptr<IAsyncAction> AudioMeter::StartAsync() {
  const std::wstring deviceId = GetDefaultAudioCaptureId();
  return RunAsync([self = Share(this), deviceId, volume = volumeActivator.ActivateAsync(deviceId)] {
    self->volumeActivator.ActivateCompleted(*volume);
    self->meterActivator.ActivateCompleted(*self->meterActivator.ActivateAsync(deviceId));
  });
}

float AudioMeter::PeakValue() const {
  // This shared copy keeps the interface alive if a restart replaces it meanwhile.
  const auto meter = meterActivator.AudioInterface();
  return meter ? meter->GetPeakValue() : 0;
}

}  // namespace VemraDX
