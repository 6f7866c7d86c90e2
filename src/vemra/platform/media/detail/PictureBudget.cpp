#include "vemra/platform/media/detail/PictureBudget.h"

#include <algorithm>
#include <limits>

#include "vemra/platform/base/PixelBuffer.h"
#include "vemra/platform/base/ThreadPool.h"

namespace VemraDX::platform::detail {
namespace {

constexpr std::uint64_t PixelsPerByte = 16384;
// Any file may claim this much: it costs little, even on every thread.
constexpr std::uint64_t FreePixels = 1920 * 1088;
// Pictures that a decoder holds at once, in its threads or before its first comes out.
constexpr std::uint64_t PicturesBytes = std::uint64_t{128} << 20;
constexpr std::uint64_t MostPictures = 64;

}  // namespace

std::uint64_t PictureLimit(std::uint64_t fileBytes) {
  const std::uint64_t backed = fileBytes > PixelBuffer::MaxPixels / PixelsPerByte
                                   ? PixelBuffer::MaxPixels
                                   : fileBytes * PixelsPerByte;
  return std::min(PixelBuffer::MaxPixels, std::max(FreePixels, backed));
}

std::uint64_t ProbingLimit(std::uint64_t fileBytes) {
  constexpr std::uint64_t video8K = std::uint64_t{7680} * 4352;
  return std::min(PictureLimit(fileBytes), std::max(video8K, PictureLimit(fileBytes / 16)));
}

std::uint64_t CountedPixels(std::uint64_t width, std::uint64_t height) {
  // The largest block of any codec, which is more than any decoder aligns a row to.
  constexpr std::uint64_t block = 128;
  const auto rounded = [](std::uint64_t side) { return (side + block - 1) / block * block; };
  return rounded(width) * rounded(height);
}

int PicturesInBudget(std::uint64_t pictureBytes) {
  const std::uint64_t fitting = PicturesBytes / std::max<std::uint64_t>(pictureBytes, 1);
  return static_cast<int>(std::clamp<std::uint64_t>(fitting, 1, MostPictures));
}

std::uint64_t UnprovenPicturesBytes(std::uint64_t dataBytes) {
  // Four bytes for each pixel that the data could fill.
  constexpr std::uint64_t bytesPerByte = 4 * PixelsPerByte;
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  if (dataBytes > most / bytesPerByte) return most;
  return std::max(PicturesBytes, dataBytes * bytesPerByte);
}

int DecodingThreads(std::uint64_t pictureBytes) {
  return std::min(PicturesInBudget(pictureBytes), static_cast<int>(ProcessorCount()));
}

}  // namespace VemraDX::platform::detail
