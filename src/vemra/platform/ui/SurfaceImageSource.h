#pragma once

#include <cstdint>
#include <memory>

#include "vemra/platform/base/Object.h"
#include "vemra/platform/graphics/ID3D11Device.h"

namespace VemraDX::platform {

/// An image that a derived class draws and a host shows. One thread at a time.
class SurfaceImageSource : public Object {
 public:
  std::uint32_t PixelWidth() const { return size.width; }
  std::uint32_t PixelHeight() const { return size.height; }

  /// The image after the last update, in premultiplied BGRA; an opaque one lies on black. Later
  /// updates leave these pixels alone, so they may go to any thread. Null before the first update,
  /// and for an image without area.
  std::shared_ptr<const PixelBuffer> Pixels() const { return pixels; }

 protected:
  /// A negative side raises invalid-argument.
  SurfaceImageSource(std::int32_t pixelWidth, std::int32_t pixelHeight, bool isOpaque);

  /// The device on which updates are drawn, or none. The image keeps its pixels.
  void SetDevice(std::shared_ptr<ID3D11Device> value) { device = std::move(value); }

  /// Begins an update of the whole image, and gives a surface that holds its present pixels.
  /// Both calls report a device that has been removed; the image then stays as it was.
  [[nodiscard]] HRESULT BeginDraw(std::shared_ptr<IDXGISurface>& surface);
  /// The update is over afterwards, whatever the result.
  [[nodiscard]] HRESULT EndDraw();

 private:
  const SizeU size;
  const bool isOpaque;
  std::shared_ptr<ID3D11Device> device;
  std::shared_ptr<IDXGISurface> update;
  std::shared_ptr<const PixelBuffer> pixels;
};

}  // namespace VemraDX::platform
