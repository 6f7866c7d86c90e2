#pragma once

#include <atomic>

#include "vemra/core/DXDeviceResources.h"
#include "vemra/core/IDXResources.h"
#include "vemra/platform/graphics/IDXGISwapChain.h"

namespace VemraDX {

/// A panel's resources: its device, and the swap chain whose back buffer is the target. Only the UI
/// thread changes them, under the panel's frame lock.
class DXDisplayResources final : public IDXResources,
                                 public IDXVideoResources,
                                 public IDXPdfResources {
 public:
  explicit DXDisplayResources(const std::shared_ptr<DXFactories>& factories);

  bool IsReady() const override { return isReady; }
  std::uint32_t GetMaxTextureSize() const override;
  double GetWidth() const override { return width; }
  double GetHeight() const override { return height; }
  ID2D1DeviceContext& GetDeviceContext() const override { return deviceResources->D2DContext(); }

  [[nodiscard]] HRESULT AcquireDeviceHandle(std::shared_ptr<ID3DDeviceHandle>& out) override;
  std::shared_ptr<IMFDXGIDeviceManager> GetDxgiDeviceManager() const override;

  [[nodiscard]] HRESULT GetPdfRenderer(std::shared_ptr<IPdfRendererNative>& out) override;

  /// Resizes the swap chain, or makes one, keeping the device when `video` allows. After a failure
  /// there is no swap chain and no target.
  [[nodiscard]] HRESULT CreateSwapChainResources(bool video, double newWidth, double newHeight,
                                                 float newScaleX, float newScaleY);

  /// The same on a new device, and again while devices keep getting lost.
  [[nodiscard]] HRESULT RecreateDisplayResources(bool video, double newWidth, double newHeight,
                                                 float newScaleX, float newScaleY);

  /// Drops the target, and keeps the swap chain and the device.
  void ReleaseSwapChainResources();
  /// Drops all three.
  void ReleaseDisplayResources();

  const DXDeviceResources& DeviceResources() const { return *deviceResources; }
  const std::shared_ptr<IDXGISwapChain>& SwapChain() const { return swapChain; }
  float ScaleX() const { return scaleX; }
  float ScaleY() const { return scaleY; }
  bool IsVideoSupported() const { return videoSupported; }

 private:
  void SizeSwapChain(SizeU size);

  const std::shared_ptr<DXDeviceResources> deviceResources;
  std::atomic<bool> isReady{false};
  std::shared_ptr<IDXGISwapChain> swapChain;
  std::shared_ptr<ID2D1Bitmap> targetBitmap;
  std::atomic<double> width{0};
  std::atomic<double> height{0};
  float scaleX = 1;
  float scaleY = 1;
  bool videoSupported = false;
  std::shared_ptr<IPdfRendererNative> pdfRenderer;
};

}  // namespace VemraDX
