#pragma once

#include <memory>

#include "vemra/platform/graphics/D2DTypes.h"
#include "vemra/platform/graphics/ID3D11Device.h"

namespace VemraDX::platform {

/// Buffers of premultiplied BGRA that are drawn into and shown by turns, without copying.
/// No frame is ever queued behind another. One thread at a time.
class IDXGISwapChain {
 public:
  /// Raises for a size that the device cannot hold, and on a removed device.
  IDXGISwapChain(std::shared_ptr<ID3D11Device> device, SizeU size);

  /// Raises like the constructor. Surfaces that GetBuffer gave earlier are no longer shown.
  void ResizeBuffers(SizeU size);

  /// The scale from the buffers' pixels to the panel's DIPs.
  void SetMatrixTransform(const Matrix3x2F& value) { transform = value; }

  /// The back buffer. After a present it holds an older frame.
  const std::shared_ptr<IDXGISurface>& GetBuffer() const { return backBuffer; }

  /// Shows the back buffer and waits for the next refresh (a sync interval of 1).
  [[nodiscard]] HRESULT Present();

  IDXGIOutput& Output() const { return *device->GetOutput(); }

 private:
  class Spares;

  void Allocate(SizeU size);

  std::shared_ptr<ID3D11Device> device;
  std::shared_ptr<IDXGISurface> backBuffer;
  std::shared_ptr<Spares> spares;
  Subscription trimming;
  Matrix3x2F transform;
};

}  // namespace VemraDX::platform
