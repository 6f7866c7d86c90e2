/*
 * Keeps an offscreen bitmap and the device context that draws into it as one unit, guarded by
 * isReady: the accessors raise until CreateTarget has finished, and again after ReleaseTarget or a
 * failed creation.
 */
#include "vemra/export/WICImageResources.h"

#include "vemra/core/DeviceLoss.h"

namespace VemraDX {

ID2D1DeviceContext& WICImageResources::GetDeviceContext() const {
  RequireTarget();
  return *deviceContext;
}

const std::shared_ptr<IWICBitmap>& WICImageResources::Bitmap() const {
  RequireTarget();
  return bitmap;
}

void WICImageResources::RequireTarget() const {
  if (!isReady) throw Exception(E_NOT_VALID_STATE, "The renderer has no picture: resize it again");
}

HRESULT WICImageResources::CreateTarget(std::uint32_t newWidth, std::uint32_t newHeight) {
  ReleaseTarget();
  if (!factories->IsCreated()) {
    if (const HRESULT result = factories->CreateFactories(); Failed(result)) return result;
  }
  return ToHResult([&] {
    auto newBitmap = GetWicFactory().CreateBitmap({newWidth, newHeight});
    deviceContext = GetD2DFactory().CreateWicBitmapRenderTarget(*newBitmap);
    // The member takes the bitmap only once its render target exists, and isReady is set last, so
    // a throw on the way leaves the accessors raising.
    bitmap = std::move(newBitmap);
    width = newWidth;
    height = newHeight;
    isReady = true;
  });
}

HRESULT WICImageResources::EnsureTarget(std::uint32_t newWidth, std::uint32_t newHeight) {
  return RetryWhileDeviceLost([&] { return CreateTarget(newWidth, newHeight); });
}

void WICImageResources::ReleaseTarget() {
  isReady = false;
  deviceContext.reset();
  bitmap.reset();
}

}  // namespace VemraDX
