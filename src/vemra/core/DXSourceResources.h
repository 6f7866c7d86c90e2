#pragma once

#include "vemra/core/DXDeviceResources.h"
#include "vemra/core/IDXResources.h"

namespace VemraDX {

/// The resources of a surface image source: a device of its own, which is ready while the surface
/// of one update is bound. UI thread only.
///
/// One update is SetTargetSurface, BeginUpdate, drawing, EndUpdate, ReleaseTargetSurface.
class DXSourceResources final : public IDXResources {
 public:
  explicit DXSourceResources(const std::shared_ptr<DXFactories>& factories);

  bool IsReady() const override { return isReady; }
  std::uint32_t GetMaxTextureSize() const override;
  double GetWidth() const override { return width; }
  double GetHeight() const override { return height; }
  ID2D1DeviceContext& GetDeviceContext() const override { return deviceResources->D2DContext(); }

  /// The owner creates, validates, trims and releases the device through this.
  DXDeviceResources& DeviceResources() const { return *deviceResources; }
  /// In DIPs.
  void SetSize(Size size);

  /// A failure changes nothing.
  [[nodiscard]] HRESULT SetTargetSurface(std::shared_ptr<IDXGISurface> surface);
  void ReleaseTargetSurface();

  /// Begins drawing within `rect` of the surface, with DIPs of `scale` pixels from its corner.
  void BeginUpdate(const D2D_RECT_F& rect, float scale);
  [[nodiscard]] HRESULT EndUpdate();

 private:
  const std::shared_ptr<DXDeviceResources> deviceResources;
  bool isReady = false;
  float width = 0;
  float height = 0;
  std::shared_ptr<ID2D1Bitmap> targetBitmap;
};

}  // namespace VemraDX
