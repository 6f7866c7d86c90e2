/*
 * Keeps a swap chain fitted to a size and scale, with its back buffer bound as the target of the
 * device's Direct2D context. CreateSwapChainResources is the cheap path that reuses the device and
 * the swap chain where it can; RecreateDisplayResources drops everything first and then goes
 * through the same method. The release methods work from the target back to the device.
 */
#include "vemra/core/DXDisplayResources.h"

#include <cmath>

#include "vemra/core/DeviceLoss.h"
#include "vemra/core/SharedFunctions.h"

namespace VemraDX {
namespace {

// Truncates to whole pixels, with at least 1: 100.6 DIPs at 1.25 are 125.75, so 125, and NaN gives
// 1. Passing through float absorbs tiny errors, so that 99.999999999 becomes 100 and not 99.
std::uint32_t ToPixels(double dips, float scale) {
  const double exact = dips * scale;
  if (exact >= 0x1p31) throw Exception(E_INVALIDARG, "The panel is too large");
  return exact > 1 ? static_cast<std::uint32_t>(static_cast<float>(exact)) : 1;
}

// A scale that is no scale at all, NaN among them, leaves the frame at its size in pixels.
float InverseScale(float scale) {
  return std::abs(scale) >= Epsilon ? 1 / scale : 1;
}

}  // namespace

DXDisplayResources::DXDisplayResources(const std::shared_ptr<DXFactories>& factories)
    : IDXResources(factories),
      deviceResources(std::make_shared<DXDeviceResources>(factories, true)) {}

std::uint32_t DXDisplayResources::GetMaxTextureSize() const {
  return MaxTextureSize(deviceResources->FeatureLevel());
}

HRESULT DXDisplayResources::AcquireDeviceHandle(std::shared_ptr<ID3DDeviceHandle>& out) {
  return deviceResources->AcquireDeviceHandle(out);
}

std::shared_ptr<IMFDXGIDeviceManager> DXDisplayResources::GetDxgiDeviceManager() const {
  return deviceResources->DeviceManager();
}

HRESULT DXDisplayResources::GetPdfRenderer(std::shared_ptr<IPdfRendererNative>& out) {
  return ToHResult([&] {
    // Made on first use and kept until ReleaseDisplayResources, since it belongs to the device.
    if (!pdfRenderer) {
      std::shared_ptr<ID3DDeviceHandle> handle;
      ThrowIfFailed(AcquireDeviceHandle(handle), "Cannot use the graphics device");
      pdfRenderer = PdfCreateRenderer(deviceResources->Device());
    }
    out = pdfRenderer;
  });
}

HRESULT DXDisplayResources::CreateSwapChainResources(bool video, double newWidth, double newHeight,
                                                     float newScaleX, float newScaleY) {
  // DXGI resizes a swap chain only when nothing refers to its buffers any more, so the target goes
  // first.
  ReleaseSwapChainResources();
  if (!deviceResources->IsCreated() || deviceResources->IsVideoEnabled() != video) {
    ReleaseDisplayResources();
    if (const HRESULT result = deviceResources->CreateDevice(video); Failed(result)) return result;
  }
  const HRESULT result = ToHResult([&] {
    SizeSwapChain({ToPixels(newWidth, newScaleX), ToPixels(newHeight, newScaleY)});
    // The buffer is in pixels, and the inverse scale brings it back to DIPs: 800 DIPs at 1.5 make
    // 1200 pixels, shown at 1/1.5. The DPI set below lets drawing code work in DIPs as well.
    swapChain->SetMatrixTransform(
        Matrix3x2F::Scale(InverseScale(newScaleX), InverseScale(newScaleY)));
    ID2D1DeviceContext& context = GetDeviceContext();
    targetBitmap = context.CreateBitmapFromDxgiSurface(
        swapChain->GetBuffer(), {.options = D2D1_BITMAP_OPTIONS_TARGET_CANNOT_DRAW});
    context.SetTarget(targetBitmap);
    context.SetDpi({DefaultDpi * newScaleX, DefaultDpi * newScaleY});
  });
  if (Failed(result)) {
    swapChain.reset();
    return result;
  }
  width = newWidth;
  height = newHeight;
  scaleX = newScaleX;
  scaleY = newScaleY;
  videoSupported = video;
  isReady = true;
  return S_OK;
}

void DXDisplayResources::SizeSwapChain(SizeU size) {
  if (swapChain) return swapChain->ResizeBuffers(size);
  std::shared_ptr<ID3DDeviceHandle> handle;
  ThrowIfFailed(AcquireDeviceHandle(handle), "Cannot use the graphics device");
  swapChain = std::make_shared<IDXGISwapChain>(deviceResources->Device(), size);
}

HRESULT DXDisplayResources::RecreateDisplayResources(bool video, double newWidth, double newHeight,
                                                     float newScaleX, float newScaleY) {
  // Kept apart from the result, because the S_FALSE that ends the retries would otherwise pass for
  // success.
  HRESULT created = S_OK;
  const HRESULT result = RetryWhileDeviceLost([&] {
    ReleaseDisplayResources();
    created = deviceResources->CreateDevice(video);
    if (Failed(created)) return S_FALSE;  // Without a device there is nothing to try again.
    return CreateSwapChainResources(video, newWidth, newHeight, newScaleX, newScaleY);
  });
  return Failed(created) ? created : result;
}

void DXDisplayResources::ReleaseSwapChainResources() {
  // The exchange makes a second call harmless: the context is touched only if a target was bound,
  // and asking for it raises once the device is gone.
  if (!isReady.exchange(false)) return;
  GetDeviceContext().SetTarget(nullptr);
  targetBitmap.reset();
}

void DXDisplayResources::ReleaseDisplayResources() {
  ReleaseSwapChainResources();
  swapChain.reset();
  pdfRenderer.reset();
  deviceResources->ReleaseDevice();
}

}  // namespace VemraDX
