#include "vemra/platform/base/PixelBuffer.h"

#include <string>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform {
namespace {

// The vector code of the scalers reads and writes a little past the last row.
constexpr std::size_t Slack = 128;

Exception CannotMake(HRESULT code, SizeU size) {
  return {code, "Cannot make a picture of " + std::to_string(size.width) + " x " +
                    std::to_string(size.height) + " pixels"};
}

}  // namespace

PixelBuffer::PixelBuffer(SizeU size, PixelFormat format) : size(size), format(format) {
  const std::uint64_t pixels = std::uint64_t{size.width} * size.height;
  if (pixels == 0) throw CannotMake(E_INVALIDARG, size);
  if (pixels > MaxPixels) throw CannotMake(E_OUTOFMEMORY, size);
  // calloc leaves large blocks untouched until they are first used.
  memory.reset(static_cast<std::uint8_t*>(std::calloc(Stride() * size.height + Slack, 1)));
  if (!memory) throw CannotMake(E_OUTOFMEMORY, size);
}

}  // namespace VemraDX::platform
