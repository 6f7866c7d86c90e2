#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vemra/platform/base/Event.h"
#include "vemra/platform/graphics/GraphicsErrors.h"
#include "vemra/platform/graphics/IDXGIOutput.h"
#include "vemra/platform/graphics/IDXGISurface.h"

namespace VemraDX::platform {

enum D3D_FEATURE_LEVEL {
  D3D_FEATURE_LEVEL_9_1 = 0x9100,
  D3D_FEATURE_LEVEL_9_2 = 0x9200,
  D3D_FEATURE_LEVEL_9_3 = 0x9300,
  D3D_FEATURE_LEVEL_10_0 = 0xA000,
  D3D_FEATURE_LEVEL_10_1 = 0xA100,
  D3D_FEATURE_LEVEL_11_0 = 0xB000,
  D3D_FEATURE_LEVEL_11_1 = 0xB100,
};

enum D3D_DRIVER_TYPE { D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP };

/// The largest side of a texture or a bitmap at a feature level.
std::uint32_t MaxTextureSize(D3D_FEATURE_LEVEL level);

/// Identifies the adapter on which a new device would be made.
std::uint64_t GetDefaultAdapterLuid();

/// A graphics device that works in main memory. Any thread may use it without further protection.
class ID3D11Device {
 public:
  explicit ID3D11Device(D3D_FEATURE_LEVEL featureLevel);

  D3D_FEATURE_LEVEL GetFeatureLevel() const { return featureLevel; }
  std::uint64_t GetAdapterLuid() const { return adapterLuid; }
  [[nodiscard]] HRESULT GetDeviceRemovedReason() const;
  const std::shared_ptr<IDXGIOutput>& GetOutput() const { return output; }

  /// Zeroed BGRA pixels. A side of 0 or beyond the feature level raises invalid-argument.
  std::shared_ptr<ID3D11Texture2D> CreateTexture2D(SizeU size) const;

  /// Frees the memory that the device's objects keep for reuse.
  void Trim() const { trimming.Raise(); }
  Event<>& Trimming() { return trimming; }

 private:
  const D3D_FEATURE_LEVEL featureLevel;
  const std::uint64_t adapterLuid;
  const unsigned removalsAtCreation;
  const std::shared_ptr<IDXGIOutput> output = std::make_shared<IDXGIOutput>();
  Event<> trimming;
};

/// Makes a device at the first of `levels`. The hardware driver raises DXGI_ERROR_UNSUPPORTED.
std::shared_ptr<ID3D11Device> D3D11CreateDevice(D3D_DRIVER_TYPE driver,
                                                std::span<const D3D_FEATURE_LEVEL> levels);

namespace testing {
/// Every existing device reports itself removed from now on.
void RemoveDevices();
/// Existing devices go on working, but are no longer on the default adapter.
void ReplaceAdapter();
}  // namespace testing

}  // namespace VemraDX::platform
