#pragma once

#include "vemra/platform/base/Types.h"

namespace VemraDX::platform {

/// The first screen's place on the desktop, in pixels. Raises DXGI_ERROR_NOT_FOUND without one.
Rect GetPrimaryOutputBounds();

}  // namespace VemraDX::platform
