#pragma once

#include "vemra/core/Platform.h"
#include "vemra/platform/graphics/GraphicsErrors.h"

namespace VemraDX {

/// How often something is tried with a new device before its loss counts as a failure.
inline constexpr int MaxDeviceAttempts = 4;

constexpr bool IsDeviceRemovedOrReset(HRESULT result) {
  return result == DXGI_ERROR_DEVICE_REMOVED || result == DXGI_ERROR_DEVICE_RESET;
}

/// True for a lost device and false for success. Any other failure is raised.
inline bool IsDeviceLost(HRESULT result, std::string_view action) {
  if (IsDeviceRemovedOrReset(result)) {
    Handled(result);
    return true;
  }
  ThrowIfFailed(result, action);
  return false;
}

/// Repeats `attempt` while it reports a lost device, within the bound. Returns its last result.
template <class Attempt>
[[nodiscard]] HRESULT RetryWhileDeviceLost(Attempt attempt) {
  HRESULT result = attempt();
  for (int i = 1; i < MaxDeviceAttempts && IsDeviceRemovedOrReset(result); ++i) {
    Handled(result);
    result = attempt();
  }
  return result;
}

}  // namespace VemraDX
