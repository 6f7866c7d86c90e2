/*
 * Binds the surface of one update to a Direct2D context and frames the drawing on it. The calls
 * come in pairs: EndUpdate undoes the clip and transform of BeginUpdate, and ReleaseTargetSurface
 * the target of SetTargetSurface.
 */
#include "vemra/core/DXSourceResources.h"

namespace VemraDX {

DXSourceResources::DXSourceResources(const std::shared_ptr<DXFactories>& factories)
    : IDXResources(factories),
      deviceResources(std::make_shared<DXDeviceResources>(factories, false)) {}

std::uint32_t DXSourceResources::GetMaxTextureSize() const {
  return MaxTextureSize(deviceResources->FeatureLevel());
}

void DXSourceResources::SetSize(Size size) {
  width = size.Width;
  height = size.Height;
}

HRESULT DXSourceResources::SetTargetSurface(std::shared_ptr<IDXGISurface> surface) {
  return ToHResult([&] {
    ID2D1DeviceContext& context = GetDeviceContext();
    targetBitmap = context.CreateBitmapFromDxgiSurface(
        std::move(surface),
        {.dpi = context.GetDpi(), .options = D2D1_BITMAP_OPTIONS_TARGET_CANNOT_DRAW});
    context.SetTarget(targetBitmap);
    isReady = true;
  });
}

void DXSourceResources::ReleaseTargetSurface() {
  if (!std::exchange(isReady, false)) return;
  // The owner can release the device while a surface is bound, and asking for the context would
  // then raise.
  if (deviceResources->IsCreated()) GetDeviceContext().SetTarget(nullptr);
  targetBitmap.reset();
}

void DXSourceResources::BeginUpdate(const D2D_RECT_F& rect, float scale) {
  ID2D1DeviceContext& context = GetDeviceContext();
  context.BeginDraw();
  // The clip is set before the transform, so the scale does not apply to rect. Afterwards the DIP
  // (10, 10) at scale 1.5, in a rect with its corner at (100, 50), lands on (115, 65).
  context.PushAxisAlignedClip(rect);
  context.SetTransform(Matrix3x2F::Scale(scale, scale) *
                       Matrix3x2F::Translation(rect.left, rect.top));
}

HRESULT DXSourceResources::EndUpdate() {
  return ToHResult([this] {
    ID2D1DeviceContext& context = GetDeviceContext();
    // Left at identity, so that the next update's clip is again in the surface's own units.
    context.SetTransform(Matrix3x2F::Identity());
    context.PopAxisAlignedClip();
    return context.EndDraw();
  });
}

}  // namespace VemraDX
