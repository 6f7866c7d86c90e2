#include "vemra/platform/base/PixelBufferPool.h"

#include <utility>

namespace VemraDX::platform {
namespace {

// Beyond this many idle pictures the rest are freed.
constexpr std::size_t MaxIdle = 8;

}  // namespace

std::shared_ptr<PixelBuffer> PixelBufferPool::Take(SizeU size, PixelFormat format) {
  std::unique_ptr<PixelBuffer> picture;
  {
    const std::lock_guard guard(shelf->mutex);
    auto& pictures = shelf->pictures;
    // Pictures of another kind will not be asked for again soon.
    std::erase_if(pictures, [&](const auto& idle) {
      return idle->Size() != size || idle->Format() != format;
    });
    if (!pictures.empty()) {
      picture = std::move(pictures.back());
      pictures.pop_back();
    }
  }
  if (!picture) picture = std::make_unique<PixelBuffer>(size, format);
  const auto giveBack = [home = std::weak_ptr(shelf)](PixelBuffer* released) {
    std::unique_ptr<PixelBuffer> owned(released);
    const auto shelf = home.lock();
    if (!shelf) return;
    const std::lock_guard guard(shelf->mutex);
    if (shelf->pictures.size() < MaxIdle) shelf->pictures.push_back(std::move(owned));
  };
  return {picture.release(), giveBack};
}

}  // namespace VemraDX::platform
