/*
 * Drives an optional track for its layer, turning a failure to start or feed it into a stop.
 */
#include "vemra/playback/AudioPump.h"

#include "vemra/playback/AudioRenderer.h"

namespace VemraDX {

void AudioPump::Clear() {
  Stop();
  audioRenderer.reset();
}

void AudioPump::Pump(double layerSeconds) {
  if (!audioRenderer) return;
  try {
    if (!audioRenderer->IsPlaying()) audioRenderer->Start(layerSeconds);
    audioRenderer->FillBuffers();
  } catch (...) {
    // This drops the voice and the error flag, so the next pass can start afresh.
    Stop();
  }
}

void AudioPump::Restart(double layerSeconds) {
  if (!audioRenderer) return;
  Stop();
  try {
    audioRenderer->Start(layerSeconds);
  } catch (...) {
    Stop();
  }
}

void AudioPump::Stop() {
  if (audioRenderer) audioRenderer->Stop();
}

}  // namespace VemraDX
