#pragma once

#include <atomic>
#include <memory>

#include "vemra/core/DXFactories.h"
#include "vemra/core/ID3DDeviceHandle.h"
#include "vemra/platform/graphics/ID2D1RenderTarget.h"

namespace VemraDX {

/// One graphics device with the context that draws on it, or none. It has no lock: a panel uses it
/// under its frame lock.
class DXDeviceResources {
 public:
  /// `wantVideo` says whether the owner allows video on its devices at all.
  DXDeviceResources(std::shared_ptr<DXFactories> factories, bool wantVideo);

  /// Replaces the device. After a failure there is none.
  [[nodiscard]] HRESULT CreateDevice(bool video);
  void ReleaseDevice();

  /// S_OK while the device is usable, S_FALSE without one, DXGI_ERROR_DEVICE_RESET once it is lost.
  [[nodiscard]] HRESULT ValidateDevice() const;
  void TrimDevice() const;

  /// E_NOT_VALID_STATE without a device.
  [[nodiscard]] HRESULT AcquireDeviceHandle(std::shared_ptr<ID3DDeviceHandle>& out) const;

  bool IsCreated() const { return created; }
  bool IsVideoEnabled() const { return videoEnabled; }
  /// Of the present or the last device. Any thread.
  D3D_FEATURE_LEVEL FeatureLevel() const { return featureLevel; }
  const std::shared_ptr<ID3D11Device>& Device() const { return device; }
  /// Raises E_NOT_VALID_STATE without a device.
  ID2D1DeviceContext& D2DContext() const;
  const std::shared_ptr<IDXGIOutput>& Output() const { return output; }
  /// Null unless the device was made for video.
  const std::shared_ptr<IMFDXGIDeviceManager>& DeviceManager() const { return deviceManager; }

 private:
  const std::shared_ptr<DXFactories> factories;
  bool created = false;
  std::atomic<D3D_FEATURE_LEVEL> featureLevel{D3D_FEATURE_LEVEL_9_1};
  std::shared_ptr<ID3D11Device> device;
  std::shared_ptr<ID2D1DeviceContext> d2dContext;
  std::shared_ptr<IDXGIOutput> output;
  const bool wantVideo;
  bool videoEnabled = false;
  std::shared_ptr<IMFDXGIDeviceManager> deviceManager;
};

}  // namespace VemraDX
