#include "vemra/playback/MediaEngineNotify.h"

namespace VemraDX {

HRESULT MediaEngineNotify::EventNotify(std::uint32_t event, std::uintptr_t param1,
                                       std::uint32_t param2) {
  if (event == platform::MF_MEDIA_ENGINE_EVENT_NOTIFYSTABLESTATE) {
    platform::SetEvent(param1);
    return S_OK;
  }
  if (const auto callback = owner.lock()) {
    // Only a failed post can come out, and the engine has no use for it.
    IgnoreFailure([&] { callback->OnMediaEngineEvent(event, std::uint64_t{param1}, param2); });
  }
  return S_OK;
}

}  // namespace VemraDX
