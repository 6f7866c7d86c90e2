#pragma once

#include <memory>

#include "vemra/core/Platform.h"
#include "vemra/platform/media/IMFDXGIDeviceManager.h"

namespace VemraDX {

/// Keeps a device usable for as long as it is held.
class ID3DDeviceHandle {
 public:
  virtual ~ID3DDeviceHandle() = default;
  virtual ID3D11Device& GetDevice() const = 0;
};

class D3DDeviceHandle final : public ID3DDeviceHandle {
 public:
  explicit D3DDeviceHandle(std::shared_ptr<ID3D11Device> device) : device(std::move(device)) {}
  ID3D11Device& GetDevice() const override { return *device; }

 private:
  std::shared_ptr<ID3D11Device> device;
};

/// Also keeps the media engines off the device, so release it promptly, on the same thread.
class D3DVideoDeviceHandle final : public ID3DDeviceHandle {
 public:
  explicit D3DVideoDeviceHandle(std::shared_ptr<IMFDXGIDeviceManager> manager)
      : deviceManager(std::move(manager)), deviceHandle(deviceManager->LockDevice()) {}
  ID3D11Device& GetDevice() const override { return deviceHandle.device; }

 private:
  std::shared_ptr<IMFDXGIDeviceManager> deviceManager;
  IMFDXGIDeviceManager::DeviceLock deviceHandle;
};

}  // namespace VemraDX
