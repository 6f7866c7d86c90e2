#pragma once

#include <memory>
#include <mutex>

#include "vemra/platform/base/Locks.h"
#include "vemra/platform/graphics/ID3D11Device.h"

namespace VemraDX::platform {

/// Shares one device between a panel and its media engines, one user at a time.
class IMFDXGIDeviceManager {
 public:
  /// The use of the device, until it is destroyed. That must happen on the thread that locked.
  struct DeviceLock {
    std::unique_lock<CriticalSection> guard;
    ID3D11Device& device;
  };

  explicit IMFDXGIDeviceManager(std::shared_ptr<ID3D11Device> device) : device(std::move(device)) {}

  /// Blocks until the device is free. The manager must outlive the lock.
  [[nodiscard]] DeviceLock LockDevice() { return {std::unique_lock(lock), *device}; }

 private:
  CriticalSection lock;
  const std::shared_ptr<ID3D11Device> device;
};

}  // namespace VemraDX::platform
