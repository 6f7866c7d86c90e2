/*
 * Checks the creation flags and attributes before it makes the engine, so a bad request raises
 * here and no engine exists.
 */
#include "vemra/platform/media/IMFMediaEngine.h"

#include "vemra/platform/media/MediaFoundation.h"
#include "vemra/platform/media/MediaTypes.h"
#include "vemra/platform/media/detail/MediaEngine.h"

namespace VemraDX::platform {

std::shared_ptr<IMFMediaEngine> IMFMediaEngineClassFactory::CreateInstance(
    std::uint32_t flags, const MediaEngineAttributes& attributes) const {
  RequireMediaFoundation();
  // Masking out the one known bit leaves the unknown ones: flags of 0 or 2 pass, while 3 leaves 1
  // and is refused.
  if ((flags & ~std::uint32_t{MF_MEDIA_ENGINE_WAITFORSTABLE_STATE}) != 0) {
    throw Exception(E_INVALIDARG, "The media engine knows only the stable-state flag");
  }
  if (!attributes.callback) throw Exception(E_INVALIDARG, "A media engine needs a callback");
  if (attributes.videoOutputFormat != DXGI_FORMAT_B8G8R8A8_UNORM) {
    throw Exception(MF_E_INVALIDMEDIATYPE, "The media engine's pictures can only be BGRA");
  }
  return std::make_shared<detail::MediaEngine>(flags, attributes);
}

}  // namespace VemraDX::platform
