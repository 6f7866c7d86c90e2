#pragma once

#include <atomic>

#include "vemra/core/IDXResources.h"

namespace VemraDX {

/// The offscreen renderer's resources: a premultiplied bitmap in memory, where a DIP is a pixel.
class WICImageResources final : public IDXResources {
 public:
  explicit WICImageResources(std::shared_ptr<DXFactories> factories)
      : IDXResources(std::move(factories)) {}

  bool IsReady() const override { return isReady; }
  std::uint32_t GetMaxTextureSize() const override { return 16384; }
  double GetWidth() const override { return width; }
  double GetHeight() const override { return height; }
  ID2D1DeviceContext& GetDeviceContext() const override;

  /// Replaces the target with a transparent one. After a failure there is none.
  [[nodiscard]] HRESULT CreateTarget(std::uint32_t newWidth, std::uint32_t newHeight);
  /// The same, and again while the device is reported lost.
  [[nodiscard]] HRESULT EnsureTarget(std::uint32_t newWidth, std::uint32_t newHeight);
  void ReleaseTarget();

  /// Raises E_NOT_VALID_STATE without a target.
  const std::shared_ptr<IWICBitmap>& Bitmap() const;

 private:
  void RequireTarget() const;

  std::atomic<bool> isReady{false};
  std::shared_ptr<IWICBitmap> bitmap;
  std::shared_ptr<ID2D1DeviceContext> deviceContext;
  std::atomic<std::uint32_t> width{0};
  std::atomic<std::uint32_t> height{0};
};

}  // namespace VemraDX
