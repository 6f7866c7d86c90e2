/*
 * Updates an image by drawing on a new texture and putting it in place of the old pixels at the
 * end, so a later update does not write to pixels already handed out. BeginDraw and EndDraw must
 * alternate, and `update` is set only between them. Both report their failures as an HRESULT.
 */
#include "vemra/platform/ui/SurfaceImageSource.h"

#include <algorithm>

#include "vemra/platform/base/Faults.h"

namespace VemraDX::platform {
namespace {

std::uint32_t Side(std::int32_t pixels) {
  if (pixels < 0) throw Exception(E_INVALIDARG, "An image cannot have a negative width or height");
  return static_cast<std::uint32_t>(pixels);
}

// Alpha is the last of a pixel's four bytes: 3, 7, 11 and so on. Premultiplied colours already are
// what they would be over black, so they stay.
void MakeOpaque(PixelBuffer& pixels) {
  const auto bytes = pixels.Bytes();
  for (std::size_t alpha = 3; alpha < bytes.size(); alpha += 4) bytes[alpha] = 255;
}

}  // namespace

SurfaceImageSource::SurfaceImageSource(std::int32_t pixelWidth, std::int32_t pixelHeight,
                                       bool isOpaque)
    : size{Side(pixelWidth), Side(pixelHeight)}, isOpaque(isOpaque) {}

HRESULT SurfaceImageSource::BeginDraw(std::shared_ptr<IDXGISurface>& surface) {
  return ToHResult([&] {
    if (!device) throw Exception(E_NOT_VALID_STATE, "The image has no device");
    if (update) throw Exception(E_NOT_VALID_STATE, "The image is already being updated");
    ThrowIfFaultInjected(Call::BeginSurfaceDraw);
    ThrowIfFailed(device->GetDeviceRemovedReason(), "Cannot update the image");
    // An empty text measures 0 wide, and drawing it is no mistake.
    update = device->CreateTexture2D({std::max(size.width, 1U), std::max(size.height, 1U)});
    // EndDraw keeps only pixels of exactly the image's size, so they match this texture.
    if (pixels) std::ranges::copy(pixels->Bytes(), update->pixels->Row(0));
    surface = update;
  });
}

HRESULT SurfaceImageSource::EndDraw() {
  return ToHResult([&] {
    // Taken out before any check, so that a failed EndDraw still lets the next BeginDraw start.
    const auto finished = std::exchange(update, nullptr);
    if (!finished || !device) throw Exception(E_NOT_VALID_STATE, "No update has begun");
    ThrowIfFaultInjected(Call::EndSurfaceDraw);
    ThrowIfFailed(device->GetDeviceRemovedReason(), "Cannot update the image");
    if (isOpaque) MakeOpaque(*finished->pixels);
    // An image of 0 x 20 was drawn on a texture of 1 x 20; the sizes differ, so it keeps no
    // pixels.
    if (finished->pixels->Size() == size) pixels = finished->pixels;
  });
}

}  // namespace VemraDX::platform
