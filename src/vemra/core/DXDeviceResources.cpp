/*
 * Makes, checks and drops one graphics device with its drawing context, its output and, for video,
 * a device manager. CreateDevice makes the factories if need be, drops the old device and builds
 * the new one, setting created only once the parts exist. The other methods go by that flag, so a
 * failed attempt counts as no device at all.
 */
#include "vemra/core/DXDeviceResources.h"

namespace VemraDX {
namespace {

constexpr D3D_FEATURE_LEVEL VideoLevels[] = {D3D_FEATURE_LEVEL_9_3, D3D_FEATURE_LEVEL_9_2,
                                             D3D_FEATURE_LEVEL_9_1};
constexpr D3D_FEATURE_LEVEL AllLevels[] = {
    D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
    D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1};

// Falls back to WARP, the software rasterizer, when no hardware device can be made; if that fails
// too, the exception goes on to the caller. Direct3D takes the first level it can support, so the
// lists run from the highest down.
std::shared_ptr<ID3D11Device> CreateBestDevice(std::span<const D3D_FEATURE_LEVEL> levels) {
  try {
    return D3D11CreateDevice(D3D_DRIVER_TYPE_HARDWARE, levels);
  } catch (const Exception&) {
    return D3D11CreateDevice(D3D_DRIVER_TYPE_WARP, levels);
  }
}

Exception NoDevice() {
  return {E_NOT_VALID_STATE, "There is no graphics device"};
}

}  // namespace

DXDeviceResources::DXDeviceResources(std::shared_ptr<DXFactories> factories, bool wantVideo)
    : factories(std::move(factories)), wantVideo(wantVideo) {}

HRESULT DXDeviceResources::CreateDevice(bool video) {
  if (!factories->IsCreated()) {
    if (const HRESULT result = factories->CreateFactories(); Failed(result)) return result;
  }
  ReleaseDevice();
  return ToHResult([&] {
    const bool forVideo = video && wantVideo;
    auto newDevice = forVideo ? CreateBestDevice(VideoLevels) : CreateBestDevice(AllLevels);
    auto newManager = forVideo ? std::make_shared<IMFDXGIDeviceManager>(newDevice) : nullptr;
    d2dContext = factories->D2DFactory().CreateDeviceContext(newDevice);
    featureLevel = newDevice->GetFeatureLevel();
    output = newDevice->GetOutput();
    device = std::move(newDevice);
    deviceManager = std::move(newManager);
    created = true;
    videoEnabled = video;
  });
}

// Does nothing without a device. Leaves featureLevel as it was, so the texture limit can still be
// asked for afterwards.
void DXDeviceResources::ReleaseDevice() {
  if (!created) return;
  created = false;
  deviceManager.reset();
  d2dContext->SetTarget(nullptr);
  d2dContext.reset();
  device.reset();
  output.reset();
}

HRESULT DXDeviceResources::ValidateDevice() const {
  if (!created) return S_FALSE;
  // A change of default adapter counts as a loss even while the old device still works, so that
  // the next one is made on the new adapter.
  const bool isLost = device->GetAdapterLuid() != GetDefaultAdapterLuid() ||
                      Failed(device->GetDeviceRemovedReason());
  return isLost ? DXGI_ERROR_DEVICE_RESET : S_OK;
}

void DXDeviceResources::TrimDevice() const {
  if (created) device->Trim();
}

HRESULT DXDeviceResources::AcquireDeviceHandle(std::shared_ptr<ID3DDeviceHandle>& out) const {
  return ToHResult([&] {
    if (!created || (videoEnabled && !deviceManager)) throw NoDevice();
    if (videoEnabled) {
      out = std::make_shared<D3DVideoDeviceHandle>(deviceManager);
    } else {
      out = std::make_shared<D3DDeviceHandle>(device);
    }
  });
}

ID2D1DeviceContext& DXDeviceResources::D2DContext() const {
  if (!created) throw NoDevice();
  return *d2dContext;
}

}  // namespace VemraDX
