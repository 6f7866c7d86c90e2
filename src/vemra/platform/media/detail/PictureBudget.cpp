#include "vemra/platform/media/detail/PictureBudget.h"

#include <algorithm>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/base/ThreadPool.h"

namespace VemraDX::platform::detail {
namespace {

constexpr std::uint64_t PixelsPerByte = 16384;
// Any file may claim this much: it costs little, even on every thread.
constexpr std::uint64_t FreePixels = 1920 * 1088;
constexpr std::uint64_t ThreadedPictureBytes = std::uint64_t{128} << 20;

}  // namespace

std::uint64_t PictureLimit(std::uint64_t fileBytes) {
  const std::uint64_t backed = fileBytes > PixelBuffer::MaxPixels / PixelsPerByte
                                   ? PixelBuffer::MaxPixels
                                   : fileBytes * PixelsPerByte;
  return std::min(PixelBuffer::MaxPixels, std::max(FreePixels, backed));
}

int DecodingThreads(std::uint64_t pictureBytes) {
  const std::uint64_t fitting = ThreadedPictureBytes / std::max<std::uint64_t>(pictureBytes, 1);
  return static_cast<int>(std::clamp<std::uint64_t>(fitting, 1, ProcessorCount()));
}

}  // namespace VemraDX::platform::detail
