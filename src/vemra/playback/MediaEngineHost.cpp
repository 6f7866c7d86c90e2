/*
 * Makes, holds and lets go of one media engine, kept as two interfaces to the same object with a
 * flag that says both are set. Create works on locals and fills the members last, so the volume
 * and mute calls need to test only the flag.
 */
#include "vemra/playback/MediaEngineHost.h"

#include <algorithm>

#include "vemra/core/SharedFunctions.h"
#include "vemra/playback/MediaEngineNotify.h"

namespace VemraDX {
namespace {

Exception NoEngine() {
  return Exception(E_NOT_VALID_STATE, "The video has no media engine");
}

}  // namespace

HRESULT MediaEngineHost::Create(std::shared_ptr<IMFDXGIDeviceManager> manager,
                                const std::shared_ptr<IMediaEngineNotifyCallback>& owner) {
  Detach();
  return ToHResult([&] {
    std::shared_ptr<platform::IMFMediaEngineClassFactory> factory;
    ThrowIfFailed(CreateInstanceFromApp(factory), "Cannot make the media engine's factory");
    // The callback holds the owner weakly: a strong reference would make a ring of owner, host,
    // engine and callback that never comes apart.
    const platform::MediaEngineAttributes attributes{
        .dxgiManager = std::move(manager),
        .callback = std::make_shared<MediaEngineNotify>(owner),
        .videoOutputFormat = platform::DXGI_FORMAT_B8G8R8A8_UNORM};
    auto engine =
        factory->CreateInstance(platform::MF_MEDIA_ENGINE_WAITFORSTABLE_STATE, attributes);
    auto engineEx =
        Query<platform::IMFMediaEngineEx>(engine, "The media engine cannot be extended");
    // Nothing from here on can raise, so the three members change together.
    mediaEngine = std::move(engine);
    mediaEngineEx = std::move(engineEx);
    ready = true;
  });
}

std::shared_ptr<IMFMediaEngine> MediaEngineHost::Detach() {
  ready = false;
  mediaEngineEx.reset();
  // Moving out leaves the member null, so a second call returns null.
  return std::move(mediaEngine);
}

HRESULT MediaEngineHost::SetVolume(double volume) const {
  if (!ready) return ReturnFailure(NoEngine());
  return ToHResult([&] { mediaEngine->SetVolume(std::clamp(volume, 0.0, 1.0)); });
}

HRESULT MediaEngineHost::SetMuted(bool muted) const {
  if (!ready) return ReturnFailure(NoEngine());
  return ToHResult([&] { mediaEngine->SetMuted(muted); });
}

}  // namespace VemraDX
