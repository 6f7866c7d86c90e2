#pragma once

#include <memory>

#include "vemra/platform/base/PixelBuffer.h"

namespace VemraDX::platform {

/// Pixels that a bitmap draws from or into: a texture, or a swap chain's back buffer.
struct IDXGISurface {
  /// A swap chain puts another buffer here at each present.
  std::shared_ptr<PixelBuffer> pixels;
};

using ID3D11Texture2D = IDXGISurface;

}  // namespace VemraDX::platform
