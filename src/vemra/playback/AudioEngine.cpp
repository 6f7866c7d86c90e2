/*
 * Swaps the device voice, turning exceptions into an HRESULT and sending device errors to a weakly
 * held owner.
 */
#include "vemra/playback/AudioEngine.h"

#include "vemra/platform/base/Event.h"

namespace VemraDX {

HRESULT AudioEngine::Initialize(const WAVEFORMATEX& format) {
  DestroyVoices();
  return ToHResult([&] {
    sourceVoice = std::make_unique<IXAudio2SourceVoice>(
        format, WeakHandler(owner, &IAudioEngineNotifyCallback::OnEngineCriticalError));
  });
}

}  // namespace VemraDX
