/*
 * Makes software devices and tells whether they are still in place. Two process-wide counters
 * stand for the adapter and for removals; each device copies both when it is made, so raising one
 * affects the devices that exist and none made later.
 */
#include "vemra/platform/graphics/ID3D11Device.h"

#include <algorithm>
#include <atomic>

#include "vemra/platform/base/Faults.h"

namespace VemraDX::platform {
namespace {
std::atomic<unsigned> defaultAdapter{1};
std::atomic<unsigned> removals{0};
}  // namespace

std::uint32_t MaxTextureSize(D3D_FEATURE_LEVEL level) {
  // Level values rise with the level, so the first match from the top decides: 10_1 (0xA100) fails
  // the first test, passes the second and gives 8192, while 9_2 gives 2048.
  if (level >= D3D_FEATURE_LEVEL_11_0) return 16384;
  if (level >= D3D_FEATURE_LEVEL_10_0) return 8192;
  return level >= D3D_FEATURE_LEVEL_9_3 ? 4096 : 2048;
}

std::uint64_t GetDefaultAdapterLuid() {
  return defaultAdapter;
}

ID3D11Device::ID3D11Device(D3D_FEATURE_LEVEL featureLevel)
    : featureLevel(featureLevel), adapterLuid(defaultAdapter), removalsAtCreation(removals) {}

HRESULT ID3D11Device::GetDeviceRemovedReason() const {
  // A device made at count 0 reports removal once the count is 1; one made after that holds 1 and
  // is fine.
  return removals == removalsAtCreation ? S_OK : DXGI_ERROR_DEVICE_REMOVED;
}

std::shared_ptr<ID3D11Texture2D> ID3D11Device::CreateTexture2D(SizeU size) const {
  const std::uint32_t limit = MaxTextureSize(featureLevel);
  if (std::max(size.width, size.height) > limit) {
    throw Exception(E_INVALIDARG, "A surface of " + std::to_string(size.width) + " x " +
                                      std::to_string(size.height) +
                                      " pixels exceeds the limit of " + std::to_string(limit) +
                                      " a side");
  }
  return std::make_shared<IDXGISurface>(IDXGISurface{std::make_shared<PixelBuffer>(size)});
}

std::shared_ptr<ID3D11Device> D3D11CreateDevice(D3D_DRIVER_TYPE driver,
                                                std::span<const D3D_FEATURE_LEVEL> levels) {
  // An empty list is refused here because front() below needs an element. Levels after the first
  // are ignored.
  if (driver != D3D_DRIVER_TYPE_WARP || levels.empty()) {
    throw Exception(DXGI_ERROR_UNSUPPORTED, "Only the software device is available");
  }
  ThrowIfFaultInjected(Call::CreateDevice);
  return std::make_shared<ID3D11Device>(levels.front());
}

void testing::RemoveDevices() {
  ++removals;
}

void testing::ReplaceAdapter() {
  ++defaultAdapter;
}

}  // namespace VemraDX::platform
