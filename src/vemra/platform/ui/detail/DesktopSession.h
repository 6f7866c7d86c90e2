#pragma once

#include "vemra/platform/ui/detail/SdlSubsystem.h"

namespace VemraDX::platform::detail {

/// A connection to a real desktop. Raises DXGI_ERROR_NOT_FOUND when there is none.
class DesktopSession {
 public:
  DesktopSession();

 private:
  SdlSubsystem video;
};

}  // namespace VemraDX::platform::detail
