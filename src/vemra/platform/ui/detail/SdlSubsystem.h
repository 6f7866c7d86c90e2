#pragma once

#include <cstdint>
#include <string_view>

#include "vemra/platform/base/Error.h"

namespace VemraDX::platform::detail {

/// Keeps one of SDL's subsystems (an SDL_INIT_ flag) running. Any thread.
class SdlSubsystem {
 public:
  /// Raises `whenUnavailable` with SDL's reason.
  SdlSubsystem(std::uint32_t flag, HRESULT whenUnavailable);
  SdlSubsystem(const SdlSubsystem&) = delete;
  SdlSubsystem& operator=(const SdlSubsystem&) = delete;
  ~SdlSubsystem();

 private:
  std::uint32_t flag;
};

/// "<action>: <SDL's last error on this thread>".
Exception SdlFailure(HRESULT code, std::string_view action);

}  // namespace VemraDX::platform::detail
